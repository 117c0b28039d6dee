#include "mail/accounts/SwapFileLedger.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

SwapFileLedger& SwapFileLedger::Instance()
{
    // Never destroyed: bodies in static lists are released at exit, after other statics.
    static SwapFileLedger* const ledger = new SwapFileLedger;
    return *ledger;
}

bool SwapFileLedger::IsSwapFileName(const QString& fileName)
{
    static const QRegularExpression swapName(QStringLiteral("^T##[A-Za-z0-9]{6}\\.tmp$"));
    return swapName.match(fileName).hasMatch();
}

void SwapFileLedger::Hold(const QString& path)
{
    std::lock_guard guard(m_lock);
    ++m_files[path].holders;
}

void SwapFileLedger::Release(const QString& path)
{
    std::lock_guard guard(m_lock);
    auto it = m_files.find(path);
    if (it == m_files.end() || --it.value().holders > 0 || it.value().named)
        return;
    QFile::remove(path);
    m_files.erase(it);
}

void SwapFileLedger::Name(const QString& path)
{
    std::lock_guard guard(m_lock);
    m_files[path].named = true;
}

void SwapFileLedger::ReplaceNamed(const QSet<QString>& paths)
{
    std::lock_guard guard(m_lock);
    for (auto it = m_files.begin(); it != m_files.end();) {
        it.value().named = paths.contains(it.key());
        if (!it.value().named && it.value().holders <= 0) {
            QFile::remove(it.key());
            it = m_files.erase(it);
        } else {
            ++it;
        }
    }
    for (const QString& path : paths)
        m_files[path].named = true;
}

void SwapFileLedger::RemoveStrays(const QString& folder)
{
    std::lock_guard guard(m_lock);
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("T##*.tmp")}, QDir::Files)) {
        const QString path = dir.filePath(name);
        if (IsSwapFileName(name) && !m_files.contains(path))
            QFile::remove(path);
    }
}
