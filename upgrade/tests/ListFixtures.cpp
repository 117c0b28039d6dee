/*
 * Builds list texts, writes and reads test files, and sets the main-key values that lead the
 * engine to the test's folders and language.
 */
#include "ListFixtures.h"

#include "foundation/RegistryAccess.h"
#include "testsupport/TestHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace ListFixtures {
namespace {
std::string WithCrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}
} // namespace

// The result already has CR LF ends, so it belongs in WriteFile; WriteIni would put a second "\r"
// in each line. The count is not compared with the sections and may differ from them.
std::string FullList(int count, const std::string& sections)
{
    return WithCrLf("*****************\n* This is Calvoro live update file - please do not modify or delete it *\n"
                    "*****************\n\n[COMMON]\nNO_OF_FILES=" +
                    std::to_string(count) + "\n" + sections + "[END]\n**|EOF|**\n");
}

void WriteIni(const QString& path, const std::string& text)
{
    WriteFile(path, WithCrLf(text));
}

std::string ReadFile(const QString& path)
{
    QFile file(path);
    // The marker tells a file that cannot be opened from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<missing>");
}

void WriteFile(const QString& path, const std::string& bytes)
{
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    // A failed assertion leaves this function at once, but the calling helper or test body runs
    // on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
}

QString MakeInstallFolder()
{
    const QString folder = QString::fromStdString(TestHome::Root()) + u"/install"_qs;
    // Removed first, so files from an earlier test cannot affect this one.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY);
    WriteRegString(u"PATH", folder, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    return folder;
}

void UseLanguageFile(const QString& fileName)
{
    CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY);
    // The language name is taken from the text of this path alone, so the file need not exist for
    // it.
    WriteRegString(u"szLanguagePath", u"/usr/share/calvoro/languages/"_qs + fileName, CALVORO_MAIN_KEY,
                   HKEY_CURRENT_USER);
}
} // namespace ListFixtures
