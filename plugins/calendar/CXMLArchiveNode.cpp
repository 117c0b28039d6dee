/*
 * Moves single values between an object's members and one XML element, with one Exchange overload
 * per type that writes or reads depending on the archive's mode. Writing turns the value into text
 * and appends a child element through WriteValue. Reading finds an element by name among the
 * descendants, parses its text and assigns only a result that is valid and in range. The text
 * forms do not depend on the locale. For collections, GetChildCount has to be called first, after
 * which the archive's OpenNode takes the children by position. Close ends the node's life.
 */
#include "plugins/calendar/CXMLArchiveNode.h"

#include "plugins/calendar/CXMLArchive.h"
#include "plugins/calendar/XmlArchiveError.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {
// Kept on stored texts that end in a blank, which a parser may otherwise drop.
const QString kTrailingBlankMarker = QStringLiteral("_TRSP#@");
// OLE dates of 0100-01-01 and 9999-12-31 23:59:59.
constexpr double kMinDate = -657434.0;
constexpr double kMaxDate = 2958465.99999999;

// Characters XML 1.0 does not allow in a document become U+FFFD, so that one control
// character cannot make a whole layer unreadable.
QString XmlSafeText(const QString& text)
{
    // A valid surrogate pair is copied whole, because the test below would reject each half on its
    // own. An unpaired half is therefore replaced.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            out += text[i];
            out += text[++i];
            continue;
        }
        const bool allowed = (c >= 0x20 || c == 0x09 || c == 0x0A || c == 0x0D) && !QChar::isSurrogate(c) && c != 0xFFFE
                             && c != 0xFFFF;
        out += allowed ? QChar(c) : QChar(QChar::ReplacementCharacter);
    }
    return out;
}

std::optional<int64_t> ParseInteger(const QString& text)
{
    // Characters outside Latin-1 become question marks here, at which from_chars stops, so such
    // text is refused rather than misread.
    const QByteArray digits = text.trimmed().toLatin1();
    const char* begin = digits.constData();
    const char* end = begin + digits.size();
    // from_chars takes a minus sign but no plus sign.
    if (begin != end && *begin == '+')
        ++begin;
    int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text must be a number: "12.5" stops at the point and gives nothing, as do empty
    // text and a value beyond 64 bits.
    if (ec != std::errc() || ptr != end || begin == end)
        return std::nullopt;
    return value;
}

// 32-bit values travel as signed decimal text; unsigned ones come back from either form.
std::optional<uint32_t> ParseWord(const QString& text)
{
    // Accepts -2147483648 to 4294967295. The cast wraps negative numbers, so "-1" and "4294967295"
    // both give 0xFFFFFFFF.
    const std::optional<int64_t> value = ParseInteger(text);
    if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return static_cast<uint32_t>(*value);
}
} // namespace

CXMLArchiveNode::CXMLArchiveNode(CXMLArchive& archive, QDomElement element, QDomNode parent)
    : m_archive(archive), m_element(std::move(element)), m_parent(std::move(parent))
{
}

QString CXMLArchiveNode::ElementName(const char* member)
{
    // A layer file asks for the same few dozen names once per record: each is worked out
    // once per thread.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    // The transparent hash and comparison let a string_view be looked up among std::string keys,
    // so a known name costs no allocation. Entries are never removed, which suits a fixed set of
    // member names.
    thread_local std::unordered_map<std::string, QString, TextHash, std::equal_to<>> names;
    const auto known = names.find(std::string_view(member));
    if (known != names.end())
        return known->second;
    QString name = QString::fromLatin1(member);
    if (name.startsWith(QLatin1String("m_")))
        name.remove(0, 2);
    name.remove(QLatin1String(".m_dt"));
    names.emplace(member, name);
    return name;
}

// Siblings end up in the order in which they are closed, and an element whose node is never closed
// does not reach the document.
void CXMLArchiveNode::Close()
{
    // A root element's parent is the document, which exists once it made its first element.
    if (m_archive.IsStoring() && !m_element.isNull())
        (m_parent.isNull() ? QDomNode(m_archive.m_document) : m_parent).appendChild(m_element);
    // This deletes the node itself, so nothing may touch its members afterwards, and the caller's
    // pointer is dead once Close returns.
    m_archive.PopNode(this);
}

// Counting also changes how child objects are opened: from then on TakeChild hands out the listed
// children one after the other. The limit is checked while the list is built, and exactly limit
// children are still accepted.
int CXMLArchiveNode::GetChildCount(int limit)
{
    if (m_element.isNull())
        return 0;
    if (!m_children) {
        m_children.emplace();
        for (QDomElement child = m_element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (static_cast<int>(m_children->size()) >= limit)
                throw XmlArchiveError("element <" + m_element.tagName().toStdString() + "> has more than "
                                      + std::to_string(limit) + " children");
            m_children->push_back(child);
        }
    }
    return static_cast<int>(m_children->size());
}

// While counted children remain, the next one is returned whatever its name. Without a count, or
// once the list is used up, the search by name decides. The counter moves only here, so without
// GetChildCount, opening the same name twice gives the same element.
QDomElement CXMLArchiveNode::TakeChild(const QString& name)
{
    if (m_children && m_counter < static_cast<int>(m_children->size()))
        return (*m_children)[static_cast<size_t>(m_counter++)];
    return FindValueElement(name);
}

// Returns match number m_counter, counted from 0, so the first match as long as no counted child
// was taken. After three children were taken it looks for the fourth element of that name, and
// this holds for plain values read from this node as well.
QDomElement CXMLArchiveNode::FindValueElement(const QString& name) const
{
    if (m_element.isNull())
        return {};
    // Depth first through the descendants, stopping at the match the counter selects. The
    // walk goes on from where the previous search stopped and remembers every element it
    // passed, so reading all members of a record walks the record once.
    if (!m_walkStarted) {
        m_walk = m_element.firstChild();
        // A null m_walk also stands for a finished walk. This flag keeps the two apart, as a
        // restart would enter every element into m_passed a second time.
        m_walkStarted = true;
    }
    const size_t wanted = static_cast<size_t>(m_counter);
    for (;;) {
        // With children a, b and c, asking for b passes and remembers a and b. Asking for a is
        // then answered from the map without a step, and c continues after b. A name that does not
        // occur takes the walk to its end once, and later misses cost one lookup.
        const auto passed = m_passed.constFind(name);
        if (passed != m_passed.cend() && passed->size() > wanted)
            return (*passed)[wanted];
        if (m_walk.isNull())
            return {};
        if (m_walk.isElement()) {
            const QDomElement element = m_walk.toElement();
            m_passed[element.tagName()].push_back(element);
        }
        if (m_walk.hasChildNodes()) {
            m_walk = m_walk.firstChild();
            continue;
        }
        // Climbs from the last node of a branch to the nearest ancestor that has a next sibling.
        // Stopping at m_element keeps the walk from running into the following record.
        while (!m_walk.isNull() && m_walk != m_element && m_walk.nextSibling().isNull())
            m_walk = m_walk.parentNode();
        // Null marks the walk as finished.
        m_walk = m_walk.isNull() || m_walk == m_element ? QDomNode() : m_walk.nextSibling();
    }
}

void CXMLArchiveNode::WriteValue(const QString& name, const QString& text)
{
    if (m_element.isNull())
        return;
    QDomDocument document = m_element.ownerDocument();
    QDomElement child = document.createElement(name);
    // Empty text still leaves an empty element, so loading sets the string to empty instead of
    // treating the member as missing.
    if (!text.isEmpty())
        child.appendChild(document.createTextNode(text));
    m_element.appendChild(child);
}

// No result means that the element is missing, while an empty element gives an empty string. The
// callers rely on this difference to leave a member unchanged.
std::optional<QString> CXMLArchiveNode::ReadValue(const char* member) const
{
    const QDomElement element = FindValueElement(ElementName(member));
    if (element.isNull())
        return std::nullopt;
    return element.text();
}

void CXMLArchiveNode::Exchange(const char* member, QString& value, bool multiLine)
{
    if (m_archive.IsStoring()) {
        QString text = XmlSafeText(value);
        // isSpace also covers tabs and line breaks. "Note " is stored as "Note _TRSP#@", and
        // loading cuts the marker off again.
        if (!text.isEmpty() && text.back().isSpace())
            text += kTrailingBlankMarker;
        WriteValue(ElementName(member), text);
        return;
    }
    std::optional<QString> text = ReadValue(member);
    if (!text)
        return;
    if (text->endsWith(kTrailingBlankMarker))
        text->chop(kTrailingBlankMarker.size());
    // The parser reports line ends as LF; a note keeps CR LF.
    if (multiLine && text->contains(QLatin1Char('\n')) && !text->contains(QLatin1String("\r\n")))
        text->replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    value = *text;
}

QString CXMLArchiveNode::FormatDouble(double value)
{
    // "%.15f" with a point whatever the locale, trailing zeros cut ("45000.5", "45000.").
    char buffer[64];
    // The buffer has room for about 47 digits before the point. A larger number does not fit and
    // is written as "0.".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 15);
    if (ec != std::errc())
        return QStringLiteral("0.");
    QString text = QString::fromLatin1(buffer, end - buffer);
    // The point ends the cutting, so 45000 keeps its own zeros and becomes "45000.", while 0
    // becomes "0.".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

std::optional<double> CXMLArchiveNode::ParseDouble(const QString& text)
{
    // Files written under a comma locale carry a decimal comma.
    QByteArray digits = text.trimmed().toLatin1();
    digits.replace(',', '.');
    const char* begin = digits.constData();
    const char* end = begin + digits.size();
    if (begin != end && *begin == '+')
        ++begin;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::fixed);
    // The fixed format takes no exponent, so "1e5" is refused, and so is "45.000,5", which holds
    // two points after the replacement. from_chars does accept "inf" and "nan", which isfinite
    // then turns away.
    if (ec != std::errc() || ptr != end || begin == end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void CXMLArchiveNode::Exchange(const char* member, double& value)
{
    if (m_archive.IsStoring()) {
        WriteValue(ElementName(member), FormatDouble(value));
        return;
    }
    if (const std::optional<QString> text = ReadValue(member)) {
        const std::optional<double> parsed = ParseDouble(*text);
        // The date range applies to plain doubles too: a stored 3000000 lies above kMaxDate and
        // leaves the value as it was.
        if (parsed && *parsed >= kMinDate && *parsed <= kMaxDate)
            value = *parsed;
    }
}

void CXMLArchiveNode::Exchange(const char* member, COleDateTime& value)
{
    Exchange(member, value.m_dt);
}

void CXMLArchiveNode::Exchange(const char* member, int32_t& value)
{
    if (m_archive.IsStoring()) {
        WriteValue(ElementName(member), QString::number(value));
        return;
    }
    if (const std::optional<QString> text = ReadValue(member)) {
        // Parsed as 64 bits first, so that a number too large for int32_t is recognised and
        // ignored instead of being cut down.
        const std::optional<int64_t> parsed = ParseInteger(*text);
        if (parsed && *parsed >= std::numeric_limits<int32_t>::min() && *parsed <= std::numeric_limits<int32_t>::max())
            value = static_cast<int32_t>(*parsed);
    }
}

void CXMLArchiveNode::Exchange(const char* member, uint32_t& value)
{
    if (m_archive.IsStoring()) {
        WriteValue(ElementName(member), QString::number(static_cast<int32_t>(value)));
        return;
    }
    if (const std::optional<QString> text = ReadValue(member))
        if (const std::optional<uint32_t> parsed = ParseWord(*text))
            value = *parsed;
}

void CXMLArchiveNode::Exchange(const char* member, uint8_t& value)
{
    if (m_archive.IsStoring()) {
        WriteValue(ElementName(member), QString::number(value));
        return;
    }
    // ParseWord allows the full 32-bit range, and the mask then reduces it: "300" gives 44 and
    // "-1" gives 255.
    if (const std::optional<QString> text = ReadValue(member))
        if (const std::optional<uint32_t> parsed = ParseWord(*text))
            value = static_cast<uint8_t>(*parsed & 0xFF);
}

// Lower case without braces. The last two groups are the eight bytes of Data4, two and then six.
QString CXMLArchiveNode::FormatGuid(const GUID& guid)
{
    return QString::asprintf("%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", guid.Data1, guid.Data2, guid.Data3,
                             guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                             guid.Data4[6], guid.Data4[7]);
}

// The first three groups may lack leading zeros, since each is read as one number. The last two
// need their full length, because they are cut into bytes by position.
std::optional<GUID> CXMLArchiveNode::ParseGuid(const QString& text)
{
    // All eleven fields or nothing; braces are not part of the stored form.
    static const QRegularExpression form(QStringLiteral(
        "^([0-9A-Fa-f]{1,8})-([0-9A-Fa-f]{1,4})-([0-9A-Fa-f]{1,4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{12})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    GUID guid{};
    guid.Data1 = match.captured(1).toUInt(nullptr, 16);
    guid.Data2 = static_cast<uint16_t>(match.captured(2).toUInt(nullptr, 16));
    guid.Data3 = static_cast<uint16_t>(match.captured(3).toUInt(nullptr, 16));
    // Joined, the groups give 16 digits, two per byte: byte 2 takes the digits at positions 4 and
    // 5, which begin the last group.
    const QString tail = match.captured(4) + match.captured(5);
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = static_cast<uint8_t>(tail.mid(2 * i, 2).toUInt(nullptr, 16));
    return guid;
}

void CXMLArchiveNode::Exchange(const char* member, GUID& value)
{
    if (m_archive.IsStoring()) {
        WriteValue(ElementName(member), FormatGuid(value));
        return;
    }
    if (const std::optional<QString> text = ReadValue(member))
        if (const std::optional<GUID> parsed = ParseGuid(*text))
            value = *parsed;
}

// Any value other than 0 counts as set: 1, 0, 2 is stored as "101" and comes back as 1, 0, 1. A
// text of the wrong length leaves the whole array untouched.
void CXMLArchiveNode::ExchangeFlags(const char* member, uint8_t* flags, int count)
{
    if (m_archive.IsStoring()) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += flags[i] ? QLatin1Char('1') : QLatin1Char('0');
        WriteValue(ElementName(member), text);
        return;
    }
    const std::optional<QString> text = ReadValue(member);
    if (!text || count <= 0 || text->size() != count)
        return;
    for (int i = 0; i < count; ++i)
        flags[i] = (*text)[i] == QLatin1Char('1') ? 1 : 0;
}

void CXMLArchiveNode::Exchange(const char* member, std::vector<COleDateTime>& dates, int maxCount)
{
    const QString name = ElementName(member);
    const QString dateName = QStringLiteral("ts");
    if (m_archive.IsStoring()) {
        if (m_element.isNull())
            return;
        QDomDocument document = m_element.ownerDocument();
        QDomElement list = document.createElement(name);
        for (const COleDateTime& date : dates) {
            QDomElement child = document.createElement(dateName);
            child.appendChild(document.createTextNode(FormatDouble(date.m_dt)));
            list.appendChild(child);
        }
        m_element.appendChild(list);
        return;
    }
    const QDomElement list = FindValueElement(name);
    if (list.isNull())
        return;
    // Cleared only once the list element is found: a missing list keeps the dates, while an empty
    // one removes them.
    dates.clear();
    int seen = 0;
    for (QDomElement child = list.firstChildElement(dateName); !child.isNull(); child = child.nextSiblingElement(dateName)) {
        // Entries that do not parse or are out of range are skipped below but still count here.
        // When this throws, dates already holds the entries accepted so far.
        if (++seen > maxCount)
            throw XmlArchiveError("<" + name.toStdString() + "> has more than " + std::to_string(maxCount) + " dates");
        const std::optional<double> value = ParseDouble(child.text());
        if (value && *value >= kMinDate && *value <= kMaxDate)
            dates.emplace_back(*value);
    }
}
