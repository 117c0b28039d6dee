/*
 * Converts colours between COLORREF values, which hold red in the low byte, and HTML texts, which
 * put red first. FormatHtmlColor and ParseHtmlColor are opposites for six-digit texts, while
 * NormalizeHtmlColor brings other spellings into that form without failing on unknown ones.
 */
#include "modules/letters/model/HtmlColor.h"

#include <QRegularExpression>

QString FormatHtmlColor(COLORREF color)
{
    return QString::asprintf("#%02x%02x%02x", unsigned(color & 0xFF), unsigned((color >> 8) & 0xFF),
                             unsigned((color >> 16) & 0xFF));
}

namespace {
// A digit as the stored templates were read: letters from 'A' up count their code minus 55,
// anything else its code minus 48, so stray characters give odd values but never fail.
int DigitValue(QChar digit)
{
    const int code = digit.unicode();
    return code >= 'A' ? code - 55 : code - 48;
}
}

void ParseHtmlColor(QString& text, COLORREF& color)
{
    if (text.isEmpty() || !text.startsWith(u'#'))
        return;
    qsizetype hashes = 0;
    while (hashes < text.size() && text[hashes] == u'#')
        ++hashes;
    text.remove(0, hashes);
    QString digits = text;
    // Only one zero is added: "ff800" becomes "0ff800", read as 15, 248 and 0.
    if (digits.size() < 6)
        digits.prepend(u'0');
    // DigitValue fits capital letters only: 'A' gives 10, but 'a' would give 42.
    digits = digits.toUpper();
    // Digits past the end count as 0. The mask keeps stray characters from spilling into the next
    // colour: "ZZ" makes 16 * 35 + 35 = 595, cut to 83.
    const auto pair = [&digits](qsizetype at) {
        const int high = at < digits.size() ? DigitValue(digits[at]) : 0;
        const int low = at + 1 < digits.size() ? DigitValue(digits[at + 1]) : 0;
        return COLORREF((16 * high + low) & 0xFF);
    };
    // "ff8000" gives 255 + 128 * 256 + 0 = 33023, which FormatHtmlColor turns back into "#ff8000".
    color = pair(0) + pair(2) * 256 + pair(4) * 65536;
}

QString NormalizeHtmlColor(const QString& text)
{
    const QString trimmed = text.trimmed();
    static const QRegularExpression shortHex(u"^#([0-9a-fA-F])([0-9a-fA-F])([0-9a-fA-F])$"_qs);
    if (const auto match = shortHex.match(trimmed); match.hasMatch()) {
        QString wide = u"#"_qs;
        for (int i = 1; i <= 3; ++i)
            wide += match.captured(i).repeated(2);
        return wide.toLower();
    }
    static const QRegularExpression longHex(u"^#[0-9a-fA-F]{6}$"_qs);
    if (longHex.match(trimmed).hasMatch())
        return trimmed.toLower();
    static const QRegularExpression rgb(u"^rgb\\(\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*\\)$"_qs,
                                        QRegularExpression::CaseInsensitiveOption);
    if (const auto match = rgb.match(trimmed); match.hasMatch()) {
        // Three digits allow up to 999, so each part is capped: "rgb(300, 0, 10)" becomes
        // "#ff000a".
        const auto part = [&match](int i) { return COLORREF(std::min(match.captured(i).toInt(), 255)); };
        return FormatHtmlColor(part(1) | (part(2) << 8) | (part(3) << 16));
    }
    return text;
}
