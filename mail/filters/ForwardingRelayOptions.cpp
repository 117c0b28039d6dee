/*
 * Reads the user's forwarding options and builds the subject and text of a forwarded mail from
 * them. In relay mode the original subject is kept, and sender and subject lines are left out of
 * the text; otherwise the configured subject is used and those lines can be added. Tagged sections
 * are cut from the body first, the heading lines are put in front, and blanks are collapsed at the
 * end.
 */
#include "mail/filters/ForwardingRelayOptions.h"

#include "foundation/LangLine.h"
#include "foundation/RegistryKey.h"
#include "foundation/RegistryAccess.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
constexpr int kLangFrom = 108;
constexpr int kLangSubject = 109;
constexpr int kLangDate = 110;
constexpr int kLangDefaultSubject = 573;
} // namespace

ForwardingRelayOptions ForwardingRelayOptions::Read()
{
    ForwardingRelayOptions options;
    CRegistryKey key;
    // Without the key the other options keep their initial values, but the default subject still
    // has to be filled in from the language text.
    if (!key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_QUERY_VALUE)) {
        options.subject = LangLine(kLangDefaultSubject);
        return options;
    }
    // These four values are stored as negatives, so a missing value reads as 0 and leaves the
    // option on; the three after them are off when missing.
    options.relay = key.GetInt(u"_SETUP_FILTERS_FORWARDING_DONT_USE_RELAY", 0) == 0;
    options.includeDate = key.GetInt(u"_SETUP_FILTERS_FORWARDING_DONT_INCLUDE_DATE", 0) == 0;
    options.includeSubject = key.GetInt(u"_SETUP_FILTERS_FORWARDING_DONT_INCLUDE_SUBJECT", 0) == 0;
    options.includeFrom = key.GetInt(u"_SETUP_FILTERS_FORWARDING_DONT_INCLUDE_FROM", 0) == 0;
    options.keepShort = key.GetInt(u"_SETUP_FILTERS_FORWARDING_KEEP_SHORT", 0) != 0;
    options.removeSpaces = key.GetInt(u"_SETUP_FILTERS_FORWARDING_REMOVE_SPACES", 0) != 0;
    options.parseBody = key.GetInt(u"_SETUP_FILTERS_FORWARDING_PARSE_BODY", 0) != 0;
    options.openingTag = key.GetString(u"_SETUP_FILTERS_FORWARDING_PARSE_BODY_TAG1");
    options.closingTag = key.GetString(u"_SETUP_FILTERS_FORWARDING_PARSE_BODY_TAG2");
    if (!key.ReadString(u"_SETUP_FILTERS_FORWARDING_SUBJECT_OF_MESSAGE", options.subject))
        options.subject = LangLine(kLangDefaultSubject);
    return options;
}

QString ForwardingRelayOptions::Subject(const QString& originalSubject) const
{
    return relay ? originalSubject : subject;
}

QString ForwardingRelayOptions::Text(const QString& from, const QString& subjectText, const QString& date,
                                     const QString& body) const
{
    QStringList lines;
    const auto addLine = [&](const QString& label, const QString& value) {
        // The short form drops the label and keeps the bare value.
        lines << (keepShort ? value : QStringLiteral("%1 %2").arg(label, value));
    };
    // An empty date gets no line, while sender and subject get theirs even when empty.
    if (includeDate && !date.isEmpty())
        addLine(LangLine(kLangDate), date);
    // In relay mode the subject travels as the subject and the sender as Reply-To.
    if (!relay && includeFrom)
        addLine(LangLine(kLangFrom), from);
    if (!relay && includeSubject)
        addLine(LangLine(kLangSubject), subjectText);
    QString text = body;
    // Tags are removed before the heading lines are added, so a tag text that occurs in a subject
    // or sender cuts nothing there.
    if (parseBody)
        text = RemoveTagged(text, openingTag, closingTag);
    if (!lines.isEmpty())
        text = lines.join(u'\n') + QStringLiteral("\n\n") + text;
    // This runs over headings and body together, so it also reduces the blank line between them to
    // a single line break.
    if (removeSpaces)
        text = RemoveRepeatedSpaces(text);
    return text;
}

// With the tags "[" and "]", "a[b]c[d" becomes "ac[d": the closed section goes together with its
// tags, and an opening tag without a closing one stays with all the text after it.
QString ForwardingRelayOptions::RemoveTagged(const QString& text, const QString& openingTag, const QString& closingTag)
{
    if (openingTag.isEmpty() || closingTag.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(openingTag, at);
        if (open < 0)
            break;
        // The search starts behind the opening tag, so the same text can serve as both tags.
        const qsizetype close = text.indexOf(closingTag, open + openingTag.size());
        if (close < 0)
            break;
        out += QStringView(text).mid(at, open - at);
        at = close + closingTag.size();
    }
    out += QStringView(text).mid(at);
    return out;
}

// Runs of blanks shrink to one space, then line breaks with the blanks around them shrink to one
// "\n", so empty lines vanish too: "a  b \r\n\r\n  c" becomes "a b\nc".
QString ForwardingRelayOptions::RemoveRepeatedSpaces(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    static const QRegularExpression lineEnds(QStringLiteral("[ \\t]*(\\r?\\n[ \\t]*)+"));
    QString out = text;
    out.replace(blanks, QStringLiteral(" "));
    out.replace(lineEnds, QStringLiteral("\n"));
    return out.trimmed();
}
