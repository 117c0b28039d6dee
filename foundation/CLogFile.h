#pragma once
// An append-only text log: each text goes to the end of the file in the system code page,
// optionally followed by CR LF. Used on one thread.
#include "platform/WinTypes.h"

class CLogFile {
public:
    CLogFile() = default;
    virtual ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // An existing file must be readable and writable (a read-only file fails even with
    // create); a missing one is created only when create is set.
    BOOL Open(LPCWSTR path, BOOL create);
    // FALSE when no file is open or the write fails.
    BOOL Write(LPCWSTR text, BOOL newLine);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
