#pragma once
// Small shared operations: text edits and conversions, sizes, times and dates as text, the
// archive form of 8-bit strings, CRC-32, opening web addresses and the alert beep.
#include "platform/CArchive.h"
#include "platform/COleDateTime.h"
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

#include <string>

// Conversions through the system code page.
std::string WideToStdString(LPCWSTR text);
// The first 200 characters read as a decimal number; 0 for no number.
double WideStringToDouble(LPCWSTR text);

QString QuotePath(const QString& path);
QString StripDots(const QString& text);
void CollapseSpaces(QString& text);
// Every non-overlapping, case-sensitive occurrence from the left; an empty find changes
// nothing.
void ReplaceAll(QString& text, const QString& find, const QString& replacement);

// "%.2lf KB" below 1025 KB, else "%.2lf MB".
QString FormatFileSize(int64_t bytes);
// "9:05" or "9:05:07"; in the 12-hour form (main-key value "_12HOURS_TIME_FORMAT") with
// language line 1183 (AM) or 1182 (PM): noon is 12 PM, midnight 12 AM.
QString FormatTimeOfDay(int hour, int minute, int second, BOOL now, BOOL withSeconds);
// The locale's full month name (1 = January).
QString GetMonthName(int month);
// dayOfWeek 1 = Sunday .. 7; the short name right-aligned in two places; cut to maxChars
// when that is 1 or more.
QString GetWeekdayName(int dayOfWeek, BOOL shortName, int maxChars);
// Six decimal numbers (year, month, day, hour, minute, second), each followed by one
// separator character of any kind. With fromGmt the time is UTC and is given as local
// time. Invalid when the text does not hold six numbers or they make no date.
COleDateTime ParseDateTimeText(LPCWSTR text, BOOL fromGmt);

// The system's text for the thread's last error (errno); for a refused access followed by
// CR LF and language line 444. Unless quiet it is also shown in an error box (dialog
// service) captioned with language line 45. Empty when there is no error.
QString FormatLastError(BOOL quiet);

// The standard reflected CRC-32.
DWORD Crc32(const char* data, int length);

// The archive form of an 8-bit string; reading keeps the text up to its first NUL and
// raises CArchiveException (endOfFile) when the length runs past the data.
void WriteStdString(CArchive& ar, const std::string& text);
void ReadStdString(CArchive& ar, std::string& text);
uint32_t ReadArchiveStringLength(CArchive& ar);

// The command registered for http URLs (HKEY_CLASSES_ROOT\http\shell\open\command),
// read once and kept.
QString GetBrowserCommand();
// The command line with the URL put in, as text: the first "%1" replaced when there is
// no "%2", else the command up to its first "%1" (and its opening quote) plus a blank
// and the URL; double quotes in the URL become "%22".
QString BuildBrowserCommand(const QString& commandTemplate, const QString& url);
// The same as a program and its arguments, the URL always one argument of its own.
QStringList BuildBrowserArguments(const QString& commandTemplate, const QString& url);
// An http, https, ftp or mailto address (the kinds that may be opened for outside input).
bool IsWebOrMailAddress(const QString& address);
// Opens the URL in the browser without a shell. URLs that come from mail (fromMail) are
// opened only when they are http, https, ftp or mailto. FALSE when nothing was started.
BOOL OpenUrl(LPCWSTR url, HWND owner, int show, BOOL fromMail = FALSE);

// The alert sound, unless the main-key value "BEEP_STOP" is set: three tones of 20 ms at
// 500, 700 and 900 Hz through the sound player (PlaySoundDyn), else the desktop's beep.
void PlayAlertBeep();
// Those tones as a WAV file (16-bit mono PCM, 22050 Hz).
QByteArray AlertTonesWave();
// The user's own phrase for a language line when custom agent texts are on, else the
// language line. The text stays valid until the next call.
LPCWSTR GetAgentPhrase(int lineId);
// Pixel width of the text (CR and LF removed) in a 14-pixel thin sans face, and cutting a
// text from its end until it fits; TRUE when it was cut.
int MeasureTextWidth(const QString& text);
BOOL FitTextToWidth(QString& text, int maxWidth);
