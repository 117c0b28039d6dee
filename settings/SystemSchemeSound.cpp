/*
 * Finds the sound file for a desktop event and offers it to a settings field. The user's own
 * stored path wins and is returned without a check that the file exists; the theme's files are
 * looked up on disk only when nothing is stored. An empty result is the sole sign of failure, and
 * AutoFillSchemeSound turns it into a message.
 */
#include "settings/SystemSchemeSound.h"

#include "foundation/RegistryKey.h"
#include "platform/DialogService.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

namespace {
constexpr int kMaxSoundPath = 260;

// Expands $NAME and ${NAME} the way the desktop's entries write them.
QString ExpandEnvironment(QString text)
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    static const QRegularExpression variable(QStringLiteral("\\$\\{?([A-Za-z_][A-Za-z0-9_]*)\\}?"));
    QRegularExpressionMatch match;
    qsizetype from = 0;
    while ((match = variable.match(text, from)).hasMatch()) {
        const QString value = environment.value(match.captured(1));
        text.replace(match.capturedStart(), match.capturedLength(), value);
        // The search goes on behind the inserted value, so a value that itself contains $NAME is
        // not expanded again and cannot loop. With HOME=/home/u, "$HOME/a.wav" matches 5
        // characters at 0 and goes on from 7. An unset variable is replaced by nothing.
        from = match.capturedStart() + value.size();
    }
    return text;
}
} // namespace

QString FindSystemSchemeSound(LPCWSTR schemeKey, const char* themeName)
{
    CRegistryKey key;
    if (key.Open(HKEY_CURRENT_USER, schemeKey, KEY_QUERY_VALUE)) {
        // Cut here and again after the expansion, which can make the text longer.
        const QString stored = key.GetString(u"").left(kMaxSoundPath);
        if (!stored.isEmpty())
            return ExpandEnvironment(stored).left(kMaxSoundPath);
    }
    const QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // The directory counts before the extension: a .wav in the first directory beats an .oga in
    // the second.
    for (const QString& dir : dataDirs) {
        for (const char* extension : {".oga", ".ogg", ".wav"}) {
            const QString path = QDir(dir).filePath(QStringLiteral("sounds/freedesktop/stereo/") +
                                                    QLatin1String(themeName) + QLatin1String(extension));
            if (QFileInfo::exists(path))
                return path;
        }
    }
    return {};
}

void AutoFillSchemeSound(QLineEdit* field, LPCWSTR schemeKey, const char* themeName)
{
    const QString found = FindSystemSchemeSound(schemeKey, themeName);
    if (found.isEmpty())
        DialogService::MessageBox(QStringLiteral("Failed to autodetect.\nEnter path by yourself."),
                                  QStringLiteral("WARNING"), MB_OK | MB_ICONWARNING);
    else
        field->setText(found);
    field->setFocus();
}
