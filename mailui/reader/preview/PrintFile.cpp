/*
 * Makes the print file by putting a From, date and subject header in front of the preview already
 * on disk, so a preview of the same kind must have been written to the folder before. The text is
 * decoded and encoded again, which gives header and body one encoding.
 */
#include "mailui/reader/preview/ReaderPreview.h"
#include "mailui/reader/preview/PreviewText.h"

#include "foundation/LangLine.h"
#include "mail/accounts/MAILDETAILS.h"
#include "mailui/sending/PlainTextToHtmlDocument.h"
#include "platform/WideFormat.h"

#include <QDir>
#include <QFile>

namespace {
// pattern needs six %s, filled with label and value in turn for From, date and subject.
QString FormatHeader(LPCWSTR pattern, const QString& from, const QString& date, const QString& subject)
{
    const WideString text = WideFormat(pattern, Wide(LangLine(108)), Wide(from), Wide(LangLine(110)), Wide(date),
                                       Wide(LangLine(109)), Wide(subject));
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}
} // namespace

QString BuildPrintHeader(const QString& from, const QString& date, const QString& subject, bool html)
{
    // Unescaped, a sender's address in angle brackets would be read as a tag and vanish from the
    // page.
    if (html)
        return FormatHeader(u"<table border=0><tr><td>%s<td>%s\r\n<tr><td>%s<td>%s\r\n<tr><td>%s<td>%s</table><HR><BR>\r\n",
                            EscapeHtmlText(from), EscapeHtmlText(date), EscapeHtmlText(subject));
    return FormatHeader(u"%s %s\r\n%s %s\r\n%s %s\r\n--------\r\n\r\n", from, date, subject);
}

bool BuildPrintFile(const QString& folder, bool htmlPreview, const MAILDETAILS& message, const QString& charset,
                    QString& printPath)
{
    const QDir dir(folder);
    QFile source(dir.filePath(PreviewFileName(htmlPreview)));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QString text = PreviewFileText(source.readAll(), charset);
    const QString header = BuildPrintHeader(message.sFrom, message.dtDate.Format("%c"), message.sSubject, htmlPreview);
    const QString target = dir.filePath(PrintFileName(htmlPreview));
    // PreviewFileText has dropped the preview's byte-order mark, so the new file carries just one,
    // at its start.
    if (!WriteFileThroughTemporary(target, DecodedTextBytes(header + text)))
        return false;
    printPath = target;
    return true;
}
