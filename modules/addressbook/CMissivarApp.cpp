/*
 * Keeps one application name for the whole process behind a mutex, so threads may read or replace
 * it, and swaps in English text when a host line is empty.
 */
#include "modules/addressbook/CMissivarApp.h"

#include "foundation/HostLanguageText.h"

#include <mutex>

namespace {
std::mutex g_mutex;
QString g_name = QStringLiteral("Missivar.dll");
} // namespace

QString CMissivarApp::Name()
{
    std::lock_guard lock(g_mutex);
    return g_name;
}

void CMissivarApp::SetName(const QString& name)
{
    std::lock_guard lock(g_mutex);
    g_name = name;
}

QString CMissivarApp::LineText(int line, const QString& english)
{
    const QString text = HostLanguageText::Get(line);
    return text.isEmpty() ? english : text;
}
