#pragma once
// The lock that lets one copy of a program run per user: an exclusive lock on a file named
// after the lock in the user's runtime folder. It is held until the object is destroyed or
// the process ends, and other programs can probe it.
#include <QString>

class SingleInstanceLock {
public:
    explicit SingleInstanceLock(const QString& name);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // TRUE when this object now holds the lock; FALSE when another process holds it or
    // the runtime folder cannot be used.
    bool Acquire();
    void Release();
    bool IsHeld() const { return m_fd >= 0; }
    QString FilePath() const;

private:
    QString m_name;
    int m_fd = -1;
};
