/*
 * A collection of helpers for text, numbers, dates, archives, addresses and alert sounds, most of
 * them independent of each other. Opening an address is the longest path: OpenUrl gets the
 * registered browser command, has it turned into an argument list and starts it, and falls back to
 * the desktop's handler when that fails. Several functions read settings under the main key at
 * each call, so changes take effect at once. The browser command, the tone file and the last agent
 * phrase are kept in static storage between calls.
 */
#include "foundation/Utilities.h"

#include "foundation/CLang.h"
#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "foundation/ShellFunctions.h"
#include "foundation/StringHelpers.h"
#include "foundation/SystemFunctions.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/CodePage.h"
#include "platform/WideText.h"

#include <QApplication>
#include <QDataStream>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QProcess>
#include <QSaveFile>
#include <QUrl>

#include <zlib.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {
// Counted without a terminator; the error report adds one and so gives a capacity of 3000.
constexpr int kMaxBrowserTemplate = 2999;

int MainKeyInt(LPCWSTR name, int defaultValue)
{
    return ReadRegInt(name, defaultValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// One decimal number as the C library's scanf "%d" reads it: blanks, a sign, digits.
bool ScanNumber(const QString& text, qsizetype& at, int& value)
{
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    const qsizetype start = at;
    if (at < text.size() && (text.at(at) == u'-' || text.at(at) == u'+'))
        ++at;
    const qsizetype digits = at;
    // isDigit also accepts the digits of other scripts, hence the limit to ASCII.
    while (at < text.size() && text.at(at).isDigit() && text.at(at).unicode() < 128)
        ++at;
    // Nine digits at most keep the value inside an int: 999999999 fits, while ten digits could
    // overflow. On failure the value is untouched, but the position may have moved past blanks and
    // a sign.
    if (at == digits || at - digits > 9)
        return false;
    value = text.mid(start, at - start).toInt();
    return true;
}

// A bare quote inside the address would end a quoted argument of the command line early.
QString EscapeQuotes(const QString& url)
{
    return QString(url).replace(u'"', QStringLiteral("%22"));
}
} // namespace

std::string WideToStdString(LPCWSTR text)
{
    return text ? WideToCodePage(WideStringView(text, WideLength(text))) : std::string();
}

double WideStringToDouble(LPCWSTR text)
{
    if (!text)
        return 0.0;
    // Looks at no more than 200 units and converts only the first word, so "12.5 kg" gives 12.5.
    // Text that is no number gives 0.
    const std::string narrow = WideToCodePage(WideStringView(text, WideLengthBounded(text, 200)));
    // The decimal point is always ".", whatever the user's locale.
    return QLocale::c().toDouble(QString::fromLatin1(narrow.c_str()).trimmed().section(u' ', 0, 0));
}

// A path that already starts with a quote is returned as it is, so quoting twice does no harm.
QString QuotePath(const QString& path)
{
    return path.startsWith(u'"') ? path : u'"' + path + u'"';
}

QString StripDots(const QString& text)
{
    return QString(text).remove(u'.');
}

void CollapseSpaces(QString& text)
{
    QString result;
    result.reserve(text.size());
    // Only a blank that follows a blank is dropped, so a run at either end still leaves one. Tabs
    // and line ends are kept.
    for (const QChar c : text)
        if (c != u' ' || !result.endsWith(u' '))
            result += c;
    text = result;
}

void ReplaceAll(QString& text, const QString& find, const QString& replacement)
{
    // An empty search text would match at every position and insert the replacement throughout.
    if (!find.isEmpty())
        text.replace(find, replacement, Qt::CaseSensitive);
}

QString FormatFileSize(int64_t bytes)
{
    // The integer division keeps sizes up to 1049599 bytes in KB: 1048576 gives "1024.00 KB", and
    // MB starts at 1049600 with "1.00 MB".
    if (bytes / 1024 < 1025)
        return QString::asprintf("%.2lf KB", static_cast<double>(bytes) / 1024.0);
    return QString::asprintf("%.2lf MB", static_cast<double>(bytes) / 1048576.0);
}

QString FormatTimeOfDay(int hour, int minute, int second, BOOL now, BOOL withSeconds)
{
    if (now) {
        const COleDateTime current = COleDateTime::GetCurrentTime();
        hour = current.GetHour();
        minute = current.GetMinute();
        second = current.GetSecond();
    }
    QString seconds;
    if (withSeconds)
        seconds = QString::asprintf(second < 10 ? ":0%d" : ":%d", second);
    const char* pattern = minute < 10 ? "%d:0%d" : "%d:%d";
    if (MainKeyInt(u"_12HOURS_TIME_FORMAT", 0) == 0)
        return QString::asprintf(pattern, hour, minute) + seconds;
    const bool afternoon = hour >= 12;
    // Hours 0 and 12 both show as 12; only the language text after the time tells them apart. Hour
    // 13 with minute 5 gives "1:05" and text 1182, hour 0 gives "12:05" and text 1183.
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    return QString::asprintf(pattern, shown, minute) + seconds + u' ' +
           QString::fromUtf16(GetLangText(afternoon ? 1182 : 1183));
}

QString GetMonthName(int month)
{
    if (month < 1 || month > 12)
        return QString();
    return QLocale().monthName(month, QLocale::LongFormat);
}

QString GetWeekdayName(int dayOfWeek, BOOL shortName, int maxChars)
{
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return QString();
    // The caller counts from Sunday as 1, Qt from Monday as 1 to Sunday as 7: 1 becomes 7, 2
    // becomes 1 and 7 becomes 6.
    const int qtDay = dayOfWeek == 1 ? 7 : dayOfWeek - 1;
    QString name = shortName ? QLocale().dayName(qtDay, QLocale::ShortFormat).rightJustified(2, u' ')
                             : QLocale().dayName(qtDay, QLocale::LongFormat);
    // Cutting comes after the padding, so maxChars limits the final length; 0 or less means no
    // limit.
    if (maxChars >= 1)
        name.truncate(maxChars);
    return name;
}

COleDateTime ParseDateTimeText(LPCWSTR text, BOOL fromGmt)
{
    const QString source = text ? QString::fromUtf16(text) : QString();
    int fields[6] = {};
    qsizetype at = 0;
    // All six numbers, from year to second, are required; one missing makes the result invalid.
    // Exactly one character is skipped after each number, so the "-" in "05-06" is taken as a
    // separator and not as a sign.
    for (int i = 0; i < 6; ++i) {
        if (!ScanNumber(source, at, fields[i])) {
            COleDateTime invalid;
            invalid.SetStatus(COleDateTime::invalid);
            return invalid;
        }
        if (at < source.size())
            ++at;  // the separator, whatever it is
    }
    const COleDateTime parsed(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
    // The zone's offset at that date, so a summer date read in winter lands right.
    return fromGmt ? parsed.UtcToLocal() : parsed;
}

QString FormatLastError(BOOL quiet)
{
    // Saved before anything else runs, since later library calls may change errno.
    const int error = errno;
    if (error == 0)
        return QString();
    QString text = QString::fromLocal8Bit(std::strerror(error));
    if (error == EACCES || error == EPERM) {
        text += QStringLiteral("\r\n") + QString::fromUtf16(GetLangText(444));
        // Avoids an empty line when the system message and the language text together bring two
        // line breaks.
        text.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n"));
    }
    if (!quiet)
        DialogService::MessageBox(text, QString::fromUtf16(GetLangText(45)), MB_ICONERROR | MB_OK);
    return text;
}

DWORD Crc32(const char* data, int length)
{
    if (!data || length <= 0)
        return 0;
    // The cast to zlib's unsigned length relies on the test above having excluded negative values.
    // The 0 returned there equals the checksum of no data.
    return static_cast<DWORD>(crc32(0L, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(length)));
}

void WriteStdString(CArchive& ar, const std::string& text)
{
    ar.WriteAnsiString(text);
}

uint32_t ReadArchiveStringLength(CArchive& ar)
{
    return ar.ReadStringLength();
}

void ReadStdString(CArchive& ar, std::string& text)
{
    // The full stored length is consumed even if the text ends at an earlier NUL, so the archive
    // stands at the next field afterwards.
    const std::string bytes = ar.ReadBytes(ReadArchiveStringLength(ar));
    text = bytes.substr(0, bytes.find('\0'));
}

QString GetBrowserCommand()
{
    static std::mutex lock;
    static QString kept;
    std::lock_guard<std::mutex> guard(lock);
    // Only a non-empty command is kept for the rest of the run; while none is found, each call
    // reads the registry again. The lock covers the read and the copy that is returned.
    if (kept.isEmpty())
        ReadRegString(u"", kept, u"http\\shell\\open\\command", HKEY_CLASSES_ROOT);
    return kept;
}

QString BuildBrowserCommand(const QString& commandTemplate, const QString& url)
{
    QString command = commandTemplate;
    // The cut comes before the search for placeholders, so a "%1" beyond the limit is no longer
    // found and the address is appended instead.
    if (command.size() > kMaxBrowserTemplate) {
        if (StringOpErrorFunction hook = StringOpErrorHook.load())
            hook(commandTemplate.utf16(), 1, kMaxBrowserTemplate + 1, static_cast<int>(commandTemplate.size()),
                 u"BuildBrowserCommand");
        command.truncate(kMaxBrowserTemplate);
    }
    const QString quotedUrl = EscapeQuotes(url);
    const qsizetype placeholder = command.indexOf(QStringLiteral("%1"));
    if (placeholder >= 0 && !command.contains(QStringLiteral("%2")))
        return command.replace(placeholder, 2, quotedUrl);
    if (placeholder < 0)
        return command + u' ' + quotedUrl;
    // With both placeholders, everything from "%1" on is dropped, together with a quote directly
    // before it, which would otherwise stay open. The address then goes to the end.
    const qsizetype cut = placeholder > 0 && command.at(placeholder - 1) == u'"' ? placeholder - 1 : placeholder;
    return command.left(cut) + u' ' + quotedUrl;
}

QStringList BuildBrowserArguments(const QString& commandTemplate, const QString& url)
{
    // The template is split before the address is inserted, so blanks or quotes in the address
    // cannot create further arguments and need no escaping. For "app --url=%1" the result is "app"
    // and "--url=" joined with the address.
    QStringList arguments = QProcess::splitCommand(commandTemplate);
    const bool secondPlaceholder = commandTemplate.contains(QStringLiteral("%2"));
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (!arguments[i].contains(QStringLiteral("%1")))
            continue;
        // From the argument holding "%1" on, all are removed and the address is appended below:
        // app "%1" "%2" leaves "app" and the address.
        if (secondPlaceholder) {
            arguments.erase(arguments.begin() + i, arguments.end());
            break;
        }
        arguments[i].replace(arguments[i].indexOf(QStringLiteral("%1")), 2, url);
        return arguments;
    }
    arguments.append(url);
    return arguments;
}

bool IsWebOrMailAddress(const QString& address)
{
    const QString scheme = QUrl(address.trimmed()).scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"ftp" || scheme == u"mailto";
}

BOOL OpenUrl(LPCWSTR url, HWND owner, int show, BOOL fromMail)
{
    const QString address = url ? QString::fromUtf16(url).trimmed() : QString();
    if (address.isEmpty())
        return FALSE;
    // Addresses from a mail are limited to the web and mail schemes before a program is started,
    // so a local path or another scheme ends here.
    if (fromMail && !IsWebOrMailAddress(address))
        return FALSE;
    if (MainKeyInt(u"_SETUP_USE_SMART_OPEN_URL", 1) != 0) {
        const QString command = GetBrowserCommand();
        if (!command.trimmed().isEmpty()) {
            QStringList arguments = BuildBrowserArguments(command, address);
            const QString program = arguments.takeFirst();
            // A browser that does not start is no final failure: control goes on to the desktop's
            // handler below.
            if (QProcess::startDetached(program, arguments))
                return TRUE;
        }
    }
    const std::u16string target = address.toStdU16String();
    return ShellExecuteDyn(owner, u"open", target.c_str(), nullptr, nullptr, show) > 32 ? TRUE : FALSE;
}

void PlayAlertBeep()
{
    // The value was read into room for one digit: longer texts count as 0.
    const QString stop = GetRegString(u"BEEP_STOP", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    if (stop.size() == 1 && stop.toInt() != 0)
        return;
    static std::once_flag once;
    static std::u16string tones;
    // Runs once per process. If the file cannot be written, tones stays empty and later calls go
    // straight to the application's beep without another attempt.
    std::call_once(once, [] {
        const QString path = QString::fromUtf16(GetTempFilesFolder()) + QStringLiteral("/alert-tones.wav");
        QSaveFile file(path);
        const QByteArray wave = AlertTonesWave();
        // The name is kept only after commit has put the complete file in place, so a partial file
        // is not played.
        if (file.open(QIODevice::WriteOnly) && file.write(wave) == wave.size() && file.commit())
            tones = path.toStdU16String();
    });
    if (!tones.empty() && PlaySoundDyn(tones.c_str(), nullptr, SND_FILENAME | SND_ASYNC))
        return;
    // beep needs a QApplication; a process without one stays silent.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

QByteArray AlertTonesWave()
{
    constexpr int kRate = 22050;
    // 22050 / 50 gives 441 samples. In 20 ms the three frequencies complete 10, 14 and 18 whole
    // cycles, so each tone starts at zero where the last one ended, without a click.
    constexpr int kSamplesPerTone = kRate / 50;  // 20 ms
    QByteArray samples;
    for (const int frequency : {500, 700, 900}) {
        for (int i = 0; i < kSamplesPerTone; ++i) {
            const auto value = static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * frequency * i / kRate));
            // Low byte first, as the WAVE format stores 16-bit samples.
            samples.append(static_cast<char>(value & 0xFF)).append(static_cast<char>((value >> 8) & 0xFF));
        }
    }
    QByteArray wave;
    QDataStream out(&wave, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for
    // the data header and the samples. With 3 * 441 samples of 2 bytes that is 36 + 2646 = 2682.
    out << quint32(36 + samples.size());
    out.writeRawData("WAVEfmt ", 8);
    // Format chunk of 16 bytes: PCM, one channel, the rate, 44100 bytes per second, 2 bytes per
    // frame, 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(kRate) << quint32(kRate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples.size());
    out.writeRawData(samples.constData(), int(samples.size()));
    return wave;
}

LPCWSTR GetAgentPhrase(int lineId)
{
    // The returned pointer refers to this string, so it holds only until the next call; callers
    // that need the phrase longer must copy it.
    static std::u16string phrase;
    QString custom;
    const std::u16string name = QString::asprintf("_Setup_MS_AGENT_texts_%d", lineId).toStdU16String();
    // The custom text needs both the switch and a successful read; otherwise the language text of
    // the same number is used.
    if (MainKeyInt(u"_Setup_MS_AGENT_texts_USE_CUSTOM", 0) != 0 &&
        ReadRegString(name.c_str(), custom, CALVORO_MAIN_KEY, HKEY_CURRENT_USER))
        phrase = custom.toStdU16String();
    else
        phrase = GetLangText(lineId);
    return phrase.c_str();
}

int MeasureTextWidth(const QString& text)
{
    // Font metrics need a GUI application. The 0 returned without one makes FitTextToWidth leave a
    // text alone for any limit of 0 or more.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    font.setWeight(QFont::Thin);
    QString plain = text;
    plain.remove(u'\r').remove(u'\n');
    return QFontMetrics(font).horizontalAdvance(plain);
}

BOOL FitTextToWidth(QString& text, int maxWidth)
{
    bool cut = false;
    // The whole text is measured again after each cut, since kerning makes the width more than a
    // sum of single characters. A negative limit empties the text.
    while (!text.isEmpty() && MeasureTextWidth(text) > maxWidth) {
        text.chop(1);
        cut = true;
    }
    return cut ? TRUE : FALSE;
}
