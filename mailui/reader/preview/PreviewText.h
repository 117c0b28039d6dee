#pragma once
// How the preview and print files hold their text (inside this module only).
#include <QByteArray>
#include <QString>

// Decoded text as the files hold it: a UTF-8 byte-order mark, then UTF-8.
QByteArray DecodedTextBytes(const QString& text);
// The text of a preview file: UTF-8 behind its byte-order mark, else the bytes in charset
// (the system code page when charset is empty or unknown).
QString PreviewFileText(const QByteArray& bytes, const QString& charset);
