/*
 * Builds a plain-text preview of a message, writes it to a temporary file and opens that file in a
 * viewer. An empty path from WritePreviewFile signals failure, and ShowPreviewFile then shows
 * nothing.
 */
#include "filterui/FilterPreview.h"

#include "foundation/DataFolders.h"
#include "mail/store/CEmailHelperClient.h"
#include "modules/clients/EmailHelperClients.h"
#include "platform/CodePage.h"
#include "shell/extras/CPluginInfoView.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {
constexpr int kMinHtmlTextLength = 5;

QString CollapseBlanks(QString text)
{
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    return text.replace(blanks, QStringLiteral(" "));
}
} // namespace

QString PlainTextPreview(const QString& header, const QString& body)
{
    const std::string headerBytes = ToSystemCodePage(header);
    const std::string bodyBytes = ToSystemCodePage(body);
    CEmailHelperClient helper;
    QString text = helper.BodyToPlainText(headerBytes, bodyBytes);
    const QString htmlText = StripHtmlTags(helper.BodyToHtml(headerBytes, bodyBytes), TRUE);
    // Adds the HTML part only if it has something new to show: more than 5 characters and not
    // identical to the plain text, so 5 characters are dropped and 6 are kept.
    if (htmlText.size() > kMinHtmlTextLength && htmlText != text) {
        text += QStringLiteral(
            "\n\n---------------------- HTML PART CONVERTED TO PLAIN TEXT: -----------------\n\n");
        text += htmlText;
    }
    return CollapseBlanks(text);
}

QString WritePreviewFile(const QString& text)
{
    const QString path = QDir(QString::fromUtf16(GetTempFilesFolder())).filePath(QStringLiteral("_cv_tmp_##_preview.txt"));
    // QSaveFile refuses to open over a read-only file, so the owner's write permission is added
    // first.
    if (QFile::exists(path))
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // The mark tells the viewer that the text is UTF-8 rather than the system code page.
    file.write("\xEF\xBB\xBF");
    file.write(text.toUtf8());
    // commit replaces the old file only if the writes succeeded, so a half-written preview is not
    // shown.
    return file.commit() ? path : QString();
}

void ShowPreviewFile(const QString& text, const QString& caption, QWidget* parent)
{
    const QString path = WritePreviewFile(text);
    if (path.isEmpty())
        return;
    CPluginInfoView view(path, caption, QIcon(), parent);
    view.DoModal();
}
