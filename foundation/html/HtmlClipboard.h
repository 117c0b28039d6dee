#pragma once
// The HTML clipboard description ("Version:0.9" header with byte offsets) and writing it
// with a plain-text twin. Linux clipboards carry HTML as text/html, so the description's
// HTML part (from StartHTML to EndHTML) goes there and the plain text as text/plain.
#include "platform/HResult.h"

#include <QByteArray>
#include <QString>

// The description in UTF-8, with StartHTML, EndHTML, StartFragment and EndFragment filled
// in as eight-digit byte offsets from its first byte.
QByteArray BuildHtmlClipboardDescription(const QString& html);
// Puts both texts on the clipboard; E_FAIL when there is no clipboard.
HRESULT WriteHtmlClipboard(const QString& html, const QString& text);
