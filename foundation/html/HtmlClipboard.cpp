/*
 * Wraps an HTML fragment in a header of byte offsets, then offers the HTML and its plain-text twin
 * on the clipboard in one QMimeData. The description is laid out first with zeros in the offset
 * fields, which are filled once the positions can be measured.
 */
#include "foundation/html/HtmlClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {
void FillNumber(QByteArray& description, const char* field, qsizetype value)
{
    // Overwrites exactly eight digits, so the length does not change and offsets measured earlier
    // stay true; 97 becomes 00000097.
    const qsizetype at = description.indexOf(field) + qsizetype(qstrlen(field));
    description.replace(at, 8, QByteArray::number(value).rightJustified(8, '0'));
}
} // namespace

QByteArray BuildHtmlClipboardDescription(const QString& html)
{
    QByteArray description = "Version:0.9\r\nStartHTML:00000000\r\nEndHTML:00000000\r\n"
                             "StartFragment:00000000\r\nEndFragment:00000000\r\n"
                             "<html><body>\r\n<!--StartFragment -->\r\n";
    description += html.toUtf8();
    description += "\r\n<!--EndFragment-->\r\n</body>\r\n</html>";
    // The header takes 97 bytes, so StartHTML is 97 and StartFragment, 14 bytes further on, is
    // 111.
    const qsizetype startHtml = description.indexOf("<html>");
    const qsizetype startFragment = description.indexOf("<!--StartFragment -->");
    // Searched from the end, so that the same marker inside html is passed over.
    const qsizetype endFragment = description.lastIndexOf("<!--EndFragment-->");
    FillNumber(description, "StartHTML:", startHtml);
    FillNumber(description, "EndHTML:", description.size());
    FillNumber(description, "StartFragment:", startFragment);
    FillNumber(description, "EndFragment:", endFragment);
    return description;
}

HRESULT WriteHtmlClipboard(const QString& html, const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return E_FAIL;
    const QByteArray description = BuildHtmlClipboardDescription(html);
    auto* data = new QMimeData();
    data->setData(QStringLiteral("text/html"), description.mid(description.indexOf("<html>")));
    data->setText(text);
    // The clipboard takes ownership of data.
    clipboard->setMimeData(data);
    return S_OK;
}
