#pragma once
// Which local pictures of a composed HTML body may travel with the message as inline parts.
// Only pictures that reached this message from its own user or opener qualify: files the
// user inserted here (pictures, emoticons, a background), files in the emoticon folder and
// files in the message's own temporary folder (parts of the message being answered or
// re-edited). Any other "file:///" reference, such as one inside quoted mail, stays as it
// is, so a message can never carry the user's other files away.
#include <QSet>
#include <QString>
#include <QStringList>

class InlinePicturePolicy {
public:
    // Folders whose files may be inlined (the emoticon folder, the temporary folder).
    void AllowFolder(const QString& folder);
    // A file the user put into this message.
    void AllowFile(const QString& path);
    // The local path of a "file:///" picture address that may be inlined; empty otherwise.
    QString InlinePath(const QString& source) const;
    // The local path of a body background that may be inlined: an absolute file address,
    // or a name relative to baseFolder; empty otherwise.
    QString BackgroundPath(const QString& background, const QString& baseFolder) const;
    // "cid:cv_emoticon<file name>".
    static QString ContentReference(const QString& path);

private:
    bool Allowed(const QString& path) const;

    QStringList m_folders;
    QSet<QString> m_files;
};
