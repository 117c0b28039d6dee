#pragma once
// Splits a "mailto:" text into its fields. Keys are looked for in a copy whose ASCII
// letters are lower-cased (so they match in any case and every position stays that of the
// text as received); values are taken from the text as received and percent-decoded.
// Keys are found before decoding, so a key escaped inside another value is not a key.
#include <QString>

class CMailtoParser {
public:
    void SetText(const QString& text);
    // The decoded text after the first start mark up to the next end mark (or the end);
    // "" when the start mark does not occur.
    QString GetBetween(const QString& startMark, const QString& endMark) const;
    // GetBetween(key, endMark), or with the alternative key when that is empty.
    QString GetField(const QString& key, const QString& alternativeKey, const QString& endMark) const;

private:
    QString m_text;
    QString m_lowered;
};

// The fields a composer takes from a mailto text. The link's "to" field joins the address
// part; the header fields have control characters (decoded line breaks, NUL) as blanks, so
// no value can add a header line; the body keeps its CR LF line breaks and tabs. Fields
// other than these (such as "attach") are not taken.
struct MailtoFields {
    QString to;
    QString cc;
    QString bcc;
    QString subject;
    QString body;
};
MailtoFields ParseMailtoText(const QString& text);
// TRUE when the text holds "mailto:" in any case.
bool IsMailtoText(const QString& text);
