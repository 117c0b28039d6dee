#pragma once
// The file the HTML editor starts from when a plain body becomes HTML: the body inside one
// FONT element in the last chosen face and size ("HTML_last_font", "HTML_last_font_size").
#include <QByteArray>
#include <QString>

// The face written when none was chosen yet.
QString LastHtmlFontFace();
// 1 to 7; 2 when none was chosen or the stored value is out of range.
int LastHtmlFontSize();
// The text with every character outside ASCII as a numeric character reference, so that
// a page reads the same whatever charset the engine assumes for it.
QByteArray AsciiWithCharacterReferences(const QString& text);
// Creates or truncates the file; FALSE when it cannot be written. The text is HTML already
// (a converted plain body); characters outside ASCII are written as character references,
// so the file reads the same whatever charset the engine assumes for it.
bool WriteTextAsHtmlFile(const QString& path, const QString& text);
