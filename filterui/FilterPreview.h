#pragma once
// The filter editor's look at the message a filter is made from: the text goes to
// "_cv_tmp_##_preview.txt" in the temporary-files folder (UTF-8 with its byte order mark, so no character
// is lost)
// and shows in the file viewer as plain text, never as markup.
#include <QString>

class QWidget;

// The body as plain text and, when its HTML part gives other text of more than five
// characters, that text after a separator line; runs of blanks made one. header and body
// hold the message's bytes, one per character of the system code page.
QString PlainTextPreview(const QString& header, const QString& body);
// The file written; empty when it could not be.
QString WritePreviewFile(const QString& text);
void ShowPreviewFile(const QString& text, const QString& caption, QWidget* parent);
