#pragma once
// A named block of memory that the processes of one user share (the named file mapping of
// the platform): a file in the private runtime folder, mapped read-write. The name may
// hold letters, digits, '-', '_' and '.', nothing else.
#include "platform/WinTypes.h"

#include <QString>

class SharedMemoryBlock {
public:
    SharedMemoryBlock() = default;
    ~SharedMemoryBlock();
    SharedMemoryBlock(const SharedMemoryBlock&) = delete;
    SharedMemoryBlock& operator=(const SharedMemoryBlock&) = delete;

    // Creates the block (zero-filled) or opens the existing one, at least `size` bytes.
    // FALSE (with the reason logged) for a bad name, an unusable runtime folder or a file
    // that is not this user's private regular file.
    BOOL CreateOrOpen(const QString& name, DWORD size);
    void Close();

    BYTE* Data() const { return m_data; }
    DWORD Size() const { return m_size; }
    bool IsOpen() const { return m_data != nullptr; }

private:
    BYTE* m_data = nullptr;
    DWORD m_size = 0;
};
