#pragma once
// Holder of one large 8-bit text (a message body) that can move out of memory into a swap
// file of its own in "Temp Files" ("T##" names) when nobody touched it for a while. Copies
// share the swap file; the last release deletes it unless a saved file names it
// (SwapFileLedger).
#include "platform/COleDateTime.h"
#include "platform/WinTypes.h"

#include <QString>

#include <optional>
#include <string>

class CArchive;

class CCachedStdFile {
public:
    // Texts below this size stay in memory; larger ones may leave after kSwapIdleSeconds.
    static constexpr int kSwapMinBytes = 15000;
    static constexpr int kSwapIdleSeconds = 20;

    CCachedStdFile() = default;
    CCachedStdFile(const CCachedStdFile& other);
    CCachedStdFile& operator=(const CCachedStdFile& other);
    virtual ~CCachedStdFile();

    // A null text leaves the holder empty.
    void SetText(const char* text);
    void SetText(std::string text);
    // Reads a swapped text back (up to its first zero byte) and keeps the swap file.
    const std::string& GetText();
    int GetLength() const;
    BOOL HasText() const;
    BOOL SwapOut(BOOL bForce);
    void DropText();
    // The body block of the message cache.
    void SerializeText(CArchive& ar);
    // A saved file (the list cache or its journal) names the swap file: it outlives the
    // holders in memory until a later save no longer names it.
    void KeepSwapFile();

    const QString& GetSwapPath() const { return m_swapPath; }
    bool IsInMemory() const { return m_text.has_value(); }

private:
    void HoldSwapFile(const QString& path);
    void ReleaseSwapFile();
    void Stamp();

    QString m_swapPath;
    std::optional<std::string> m_text;
    COleDateTime m_lastAccess;
};
