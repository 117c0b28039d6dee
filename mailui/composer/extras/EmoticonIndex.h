#pragma once
// The page the emoticon picker shows: one link per picture of the emoticon folders, the
// most used first. Each picture enters the page as a percent-encoded file address, so any
// file name (quotes, "#", bytes that are no UTF-8) survives the page and a click on it
// leads back to that very file.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

struct EmoticonEntry {
    QString fileName;
    // The path as text, and as the file system's own bytes.
    QString path;
    QByteArray nativePath;
    int useCount = 0;

    // file:// address of the native path, every byte outside the unreserved set encoded.
    QUrl Url() const;
};

class EmoticonIndex {
public:
    // The folders in listing order: the installation's "emoticons" (main-key value
    // "PATH"), then the user's Emoticons folder.
    static QStringList Folders();

    // Every file (not folder) of the folders whose path has no ".html", with its use count
    // when counting is on ("EMOTICONS_SORT_USING_FREQUENCY"); sorted by use count, most
    // first, then by file name.
    void List(const QStringList& folders, bool withUseCounts);
    // Sorts as List does.
    void Sort();
    // The page's text. A rule goes before the fifteenth used picture when there are more
    // than 40 pictures; with fade on, the pictures light up under the mouse (by style
    // sheet, as the view runs no page script).
    QByteArray PageText(bool fade) const;
    // The entry whose address the click gave; null when it is none of the page's.
    const EmoticonEntry* Find(const QUrl& url) const;

    std::vector<EmoticonEntry>& Entries() { return m_entries; }

    // The use count kept under "...\Emoticons" by the picture's path (0 when missing).
    static int UseCount(const QString& path);
    // One more use of the picture.
    static void CountUse(const QString& path);

private:
    std::vector<EmoticonEntry> m_entries;
};
