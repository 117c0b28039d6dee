/*
 * Plays sound files through an external player and brings addresses into a canonical form with
 * Qt's URL tools. The remaining functions give fixed answers: the system test succeeds and the
 * access-list calls fail. An address passes through path cleaning, decoding and encoding in that
 * order, each step switched by its flag, before it is measured against the caller's buffer.
 */
#include "foundation/SystemFunctions.h"

#include "platform/CodePage.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>

namespace {
QString SoundPlayer()
{
    for (const char* name : {"pw-play", "paplay", "aplay"})
        if (const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name)); !path.isEmpty())
            return path;
    return QString();
}

// The escapes become raw bytes first, since one character may span several of them: "%C3%A9" is
// valid UTF-8 for one letter, while a lone "%E9" is not and takes the code page route.
QString DecodePercent(const QString& text)
{
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.toUtf8());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(bytes);
    if (!utf8.hasError())
        return decoded;
    const WideString wide = CodePageToWide(std::string_view(bytes.constData(), size_t(bytes.size())));
    return QString::fromUtf16(wide.data(), qsizetype(wide.size()));
}
} // namespace

BOOL PlaySoundDyn(LPCWSTR sound, LPVOID /*module*/, DWORD flags)
{
    if (!sound || !(flags & SND_FILENAME))
        return FALSE;
    // Stored paths may use backslashes, which are ordinary name characters on Linux.
    const QString file = QString::fromUtf16(sound).replace(u'\\', u'/');
    const QString player = SoundPlayer();
    if (player.isEmpty() || !QFileInfo(file).isFile())
        return FALSE;
    if (flags & SND_ASYNC)
        return QProcess::startDetached(player, {file}) ? TRUE : FALSE;
    // Without SND_ASYNC the calling thread blocks here with no time limit. A player that cannot
    // start also ends the wait with false.
    QProcess process;
    process.start(player, {file});
    if (!process.waitForFinished(-1))
        return FALSE;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? TRUE : FALSE;
}

BOOL InternetCanonicalizeUrlDyn(LPCWSTR url, LPWSTR buffer, LPDWORD length, DWORD flags)
{
    if (!url || !length)
        return FALSE;
    QString text = QString::fromUtf16(url);
    if (!(flags & ICU_NO_META)) {
        QUrl parsed(text);
        // Only a path starting with "/" is cleaned, so an address such as "mailto:name" stays as
        // it is.
        if (parsed.isValid() && !parsed.scheme().isEmpty() && parsed.path().startsWith(u'/')) {
            const QString path = parsed.path();
            QString clean = QDir::cleanPath(path);
            // cleanPath drops a final slash, which can matter to a server: "/a/../b/" becomes "/b"
            // and then "/b/" again.
            if (path.endsWith(u'/') && !clean.endsWith(u'/'))
                clean += u'/';
            parsed.setPath(clean);
            text = parsed.toString(QUrl::PrettyDecoded);
        }
    }
    if (flags & ICU_DECODE)
        text = DecodePercent(text);
    // "%" is among the characters left alone, so existing escapes are not encoded twice: "a%20b c"
    // becomes "a%20b%20c".
    if (!(flags & ICU_NO_ENCODE)) {
        if (flags & ICU_ENCODE_SPACES_ONLY)
            text.replace(u' ', QStringLiteral("%20"));
        else
            text = QString::fromLatin1(QUrl::toPercentEncoding(text, "!#$&'()*+,/:;=?@[]~%"));
    }
    // Ten characters need a length of at least 11. The failure path stores 11 and leaves the
    // buffer untouched; success stores 10.
    if (!buffer || DWORD(text.size()) + 1 > *length) {
        *length = DWORD(text.size()) + 1;
        return FALSE;
    }
    std::copy_n(text.utf16(), text.size(), buffer);
    buffer[text.size()] = u'\0';
    *length = DWORD(text.size());
    return TRUE;
}

BOOL IsWinNT5OrLater()
{
    return TRUE;
}

// The output pointers are not written, so callers must test the result before using them.
LONG GetNamedSecurityInfoDyn(LPCSTR, int, DWORD, PSID*, PSID*, PACL*, PACL*, PSECURITY_DESCRIPTOR*)
{
    return ERROR_INVALID_FUNCTION;
}

LONG SetEntriesInAclDyn(ULONG, LPVOID, PACL, PACL*)
{
    return ERROR_INVALID_FUNCTION;
}

LONG SetNamedSecurityInfoDyn(LPSTR, int, DWORD, PSID, PSID, PACL, PACL)
{
    return ERROR_INVALID_FUNCTION;
}

BOOL InitializeSecurityDescriptorDyn(PSECURITY_DESCRIPTOR, DWORD)
{
    return FALSE;
}

BOOL SetSecurityDescriptorDaclDyn(PSECURITY_DESCRIPTOR, BOOL, PACL, BOOL)
{
    return FALSE;
}
