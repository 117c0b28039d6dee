#pragma once
// The per-user folder for sockets, lock files and shared memory: "calvoro" under
// $XDG_RUNTIME_DIR (or under the temporary folder, named with the user id, when the
// session has no runtime folder). It is created with owner-only access, and refused when
// it is a symbolic link, belongs to another user or is open to others.
#include <QString>

class RuntimeFolder {
public:
    // The folder path, or an empty text (with the reason logged) when it cannot be used.
    static QString Path();
    // Path() joined with a file name.
    static QString FilePath(const QString& name);
};
