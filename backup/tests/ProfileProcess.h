#pragma once
// One user's profile for the backup tests: its own registry store and data folder under a
// folder of the test's home, used by the profile-side helper run as a child process.
#include <QString>
#include <QStringList>

#include <string>

class ProfileProcess {
public:
    explicit ProfileProcess(const QString& name);

    const QString& Root() const { return m_root; }
    QString DataFolder() const;
    // Runs the helper with the arguments in this profile; its exit code, -1 when it did
    // not end normally. *output receives what it printed.
    int Run(const QStringList& arguments, QString* output = nullptr, int timeoutMs = 120000) const;
    // Starts the helper without waiting (for the kill test); the caller owns the process.
    class QProcess* Start(const QStringList& arguments) const;
    // Runs a program (not the helper) in this profile.
    int RunProgram(const QString& program, const QStringList& arguments, int timeoutMs) const;
    // The profile's comparable state (the helper's dump).
    QStringList Dump() const;

private:
    void Prepare(class QProcess& process) const;

    QString m_root;
};

// Where two lists part, for a short failure message: "" when they are equal.
std::string FirstDifference(const QStringList& actual, const QStringList& expected);
