/*
 * Turns the bytes of an iCalendar file into records of one layer in the store. ReadBytes joins
 * folded lines, decodes the text and hands it line by line to a Parser, which keeps a stack of
 * open components and a draft of the event or task being read. Properties may come in any order,
 * so they are collected in the draft and settled against one another when its END line commits it.
 * Finish has to follow the last line: changed occurrences are taken out of their series there,
 * when the series of the file are known.
 */
#include "plugins/calendar/import/CICalendarReader.h"

#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/import/CICalContentLine.h"

#include "platform/CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QTimeZone>

#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {
constexpr int64_t kSecondsPerDay = 86400;
// Longer durations than a century are damage.
constexpr int64_t kMaxDurationSeconds = 100LL * 366 * kSecondsPerDay;

// A DATE counts days, with the time of day as the fraction; here it is in the machine's local
// time. dateOnly marks a value without a time, which makes a DTSTART all-day and a DTEND
// exclusive.
struct DateValue {
    DATE local = 0;
    bool dateOnly = false;
};

// With absolute set, when holds the moment of the alarm; otherwise seconds is the offset from the
// start, or from the end with relatedEnd, and is negative before it.
struct Trigger {
    bool absolute = false;
    bool relatedEnd = false;
    int64_t seconds = 0;
    DATE when = 0;
};

// One event or task being read; it becomes a record at its END line.
struct Draft {
    // The task flag is set before any property is read, because STATUS and Commit depend on it.
    explicit Draft(bool task) { record.m_bTask = task ? TRUE : FALSE; }
    CAlarmEvent record;
    bool hasStart = false;
    bool hasEnd = false;
    bool hasDue = false;
    // Kept apart until Commit, since DURATION may stand before DTSTART and counts only when
    // neither DTEND nor DUE was read.
    std::optional<int64_t> duration;
    std::optional<Trigger> trigger;
    bool inAlarm = false;
    QString uid;
    std::optional<DATE> recurrenceId;
    // The rule's last moment; the series ends with the day of its last occurrence.
    std::optional<DATE> until;
};

// Checks the length before touching a character, so callers can probe past the end of a short
// value. On a non-digit, out is left with the digits read so far; use it only after TRUE.
bool ReadDigits(QStringView text, qsizetype at, int count, int& out)
{
    if (at + count > text.size())
        return false;
    out = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[at + i].unicode();
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

// A DURATION value: [+|-]P then weeks, or days and/or a time part; in seconds.
std::optional<int64_t> ParseDuration(QStringView text)
{
    qsizetype pos = 0;
    int sign = 1;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'))
        sign = text[pos++] == u'-' ? -1 : 1;
    if (pos >= text.size() || text[pos++].toUpper() != u'P')
        return std::nullopt;
    int64_t total = 0;
    bool inTime = false;
    bool any = false;
    while (pos < text.size()) {
        if (text[pos].toUpper() == u'T' && !inTime) {
            inTime = true;
            ++pos;
            continue;
        }
        int64_t number = 0;
        const qsizetype digits = pos;
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
            // Capped at each digit, so a long run of digits cannot overflow. Even the cap times
            // the seconds of a week fits in 64 bits.
            number = std::min<int64_t>(number * 10 + (text[pos].unicode() - '0'), kMaxDurationSeconds);
            ++pos;
        }
        if (pos == digits || pos >= text.size())
            return std::nullopt;
        const char16_t unit = text[pos++].toUpper().unicode();
        int64_t scale = 0;
        if (!inTime && unit == 'W')
            scale = 7 * kSecondsPerDay;
        else if (!inTime && unit == 'D')
            scale = kSecondsPerDay;
        else if (inTime && unit == 'H')
            scale = 3600;
        else if (inTime && unit == 'M')
            scale = 60;
        else if (inTime && unit == 'S')
            scale = 1;
        else
            return std::nullopt;
        // Parts add up: "-P1DT2H" gives 86400 + 7200 = 93600 and returns -93600.
        total = std::min(total + number * scale, kMaxDurationSeconds);
        any = true;
    }
    // Refuses a bare "P" or "PT", which name no amount.
    if (!any)
        return std::nullopt;
    return sign * total;
}

QString ValueName(const CICalContentLine& line)
{
    return line.name + QStringLiteral(":") + line.value.left(40);
}

// Reads one file's lines; keeps the state between them.
class Parser {
public:
    Parser(CAlarmEventHolder& store, CImportReport& report, const GUID& layer, const QString& name)
        : m_store(store), m_report(report), m_layer(layer), m_name(name)
    {
    }

    void Line(QStringView text);
    void Finish();

private:
    void Begin(const QString& component);
    void End(const QString& component);
    void Property(const CICalContentLine& line);
    void AlarmProperty(const CICalContentLine& line);
    void Commit();
    void Rule(const CICalContentLine& line);
    std::optional<DateValue> Date(const CICalContentLine& line, QStringView value);
    std::optional<DateValue> Date(const CICalContentLine& line) { return Date(line, line.value); }
    std::optional<QTimeZone> Zone(const QString& tzid);
    QString Text(const CICalContentLine& line);
    void Approximated(const QString& what) { m_report.Approximated(m_name + QStringLiteral(": ") + what); }

    CAlarmEventHolder& m_store;
    CImportReport& m_report;
    GUID m_layer;
    QString m_name;
    // Components open around the current line, outermost first.
    std::vector<QString> m_open;
    // Number of open components beyond kMaxNesting. They are not on m_open, so their END lines are
    // matched by count alone.
    int m_deepSkipped = 0;
    std::unique_ptr<Draft> m_draft;
    int m_records = 0;
    // Set when a record begins after kMaxRecords were stored; the rest of the file is then
    // ignored.
    bool m_full = false;
    // Also remembers names that could not be resolved, so each is looked up and reported once per
    // file.
    QHash<QString, std::optional<QTimeZone>> m_zones;
    // Series by UID, and the single occurrences that replace one of theirs.
    std::unordered_map<std::u16string, CAlarmEvent*> m_series;
    std::vector<std::pair<QString, DATE>> m_overrides;
};

void Parser::Line(QStringView text)
{
    if (m_full)
        return;
    if (text.size() > CICalendarReader::kMaxLineLength) {
        Approximated(QStringLiteral("a line of %1 characters was left out").arg(text.size()));
        return;
    }
    const std::optional<CICalContentLine> line = CICalContentLine::Parse(text);
    if (!line)
        return;
    if (line->name == QLatin1String("BEGIN")) {
        Begin(line->value.trimmed().toUpper());
        return;
    }
    if (line->name == QLatin1String("END")) {
        End(line->value.trimmed().toUpper());
        return;
    }
    // Drops properties outside a record, such as those of the calendar or of a time zone
    // definition, and those in components nested too deeply.
    if (!m_draft || m_deepSkipped > 0)
        return;
    // m_open cannot be empty here: a draft lives only while its VEVENT or VTODO is on the stack.
    // Inside an alarm, a further nested component has its properties ignored.
    if (m_draft->inAlarm) {
        if (m_open.back() == QLatin1String("VALARM"))
            AlarmProperty(*line);
        return;
    }
    if (m_open.back() == QLatin1String("VEVENT") || m_open.back() == QLatin1String("VTODO"))
        Property(*line);
}

void Parser::Begin(const QString& component)
{
    // Once one component is skipped, those inside it are counted as well; otherwise their END
    // lines would close components that are on the stack.
    if (m_deepSkipped > 0 || int(m_open.size()) >= CICalendarReader::kMaxNesting) {
        ++m_deepSkipped;
        return;
    }
    m_open.push_back(component);
    if (component == QLatin1String("VEVENT") || component == QLatin1String("VTODO")) {
        // The outer draft is given up and none is started for the inner record. Both names stay on
        // the stack so that their END lines still find a match.
        if (m_draft) {
            m_report.Skipped(m_name, QStringLiteral("a record inside a record"));
            m_draft.reset();
            return;
        }
        // m_records counts stored records, so drafts that were skipped do not use up the limit.
        if (m_records >= CICalendarReader::kMaxRecords) {
            m_report.Skipped(m_name, QStringLiteral("records after the first %1").arg(CICalendarReader::kMaxRecords));
            m_full = true;
            return;
        }
        m_draft = std::make_unique<Draft>(component == QLatin1String("VTODO"));
    } else if (component == QLatin1String("VALARM") && m_draft && m_open.size() >= 2 &&
               (m_open[m_open.size() - 2] == QLatin1String("VEVENT") || m_open[m_open.size() - 2] == QLatin1String("VTODO"))) {
        m_draft->inAlarm = true;
    }
}

void Parser::End(const QString& component)
{
    if (m_deepSkipped > 0) {
        --m_deepSkipped;
        return;
    }
    // An END closes the innermost component of its name; what it skips over was never
    // closed.
    auto open = std::find(m_open.rbegin(), m_open.rend(), component);
    if (open == m_open.rend())
        return;
    // keep is the index of the component being closed. With VCALENDAR, VEVENT, VALARM open,
    // END:VEVENT gives keep = 1: VALARM is popped first, then VEVENT leaves the size at 1 and is
    // the named one, so its draft is committed. END:VCALENDAR would give keep = 0 and the draft
    // would be reported as lacking its END.
    const size_t keep = size_t(std::distance(open, m_open.rend())) - 1;
    while (m_open.size() > keep) {
        const QString closing = m_open.back();
        m_open.pop_back();
        const bool named = m_open.size() == keep;
        if (closing == QLatin1String("VALARM") && m_draft)
            m_draft->inAlarm = false;
        if ((closing == QLatin1String("VEVENT") || closing == QLatin1String("VTODO")) && m_draft) {
            if (named)
                Commit();
            else
                m_report.Skipped(m_name, QStringLiteral("a record without its END line"));
            // Reset after either outcome, so that later lines cannot change a record that is
            // already stored or skipped.
            m_draft.reset();
        }
    }
}

// Tries the name as an IANA id, then as a Windows zone name, then its tails after each slash. None
// means that the caller should read the time as local.
std::optional<QTimeZone> Parser::Zone(const QString& tzid)
{
    const auto cached = m_zones.constFind(tzid);
    if (cached != m_zones.constEnd())
        return *cached;
    std::optional<QTimeZone> zone;
    const QByteArray id = tzid.toUtf8();
    if (QTimeZone::isTimeZoneIdAvailable(id)) {
        zone = QTimeZone(id);
    } else {
        const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(id);
        if (!iana.isEmpty() && QTimeZone::isTimeZoneIdAvailable(iana)) {
            zone = QTimeZone(iana);
        } else {
            // Some producers put a prefix of their own before the zone's name
            // ("/example.org/20050126_1/Europe/Berlin").
            for (qsizetype slash = id.indexOf('/'); slash >= 0; slash = id.indexOf('/', slash + 1)) {
                // The tails get shorter from slash to slash, so "Europe/Berlin" is tried before
                // "Berlin".
                const QByteArray tail = id.mid(slash + 1);
                if (!tail.isEmpty() && QTimeZone::isTimeZoneIdAvailable(tail)) {
                    zone = QTimeZone(tail);
                    break;
                }
            }
        }
    }
    if (!zone)
        Approximated(QStringLiteral("unknown time zone \"%1\" read as local time").arg(tzid.left(60)));
    m_zones.insert(tzid, zone);
    return zone;
}

// Accepts "20240315", "20240315T143000" and the latter with a final Z; other lengths are refused.
// The line is needed besides the value because its TZID applies to each date of a list such as
// EXDATE.
std::optional<DateValue> Parser::Date(const CICalContentLine& line, QStringView value)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    value = value.trimmed();
    if (!ReadDigits(value, 0, 4, year) || !ReadDigits(value, 4, 2, month) || !ReadDigits(value, 6, 2, day))
        return std::nullopt;
    DateValue out;
    out.dateOnly = value.size() == 8;
    const QDate date(year, month, day);
    // Refuses days that do not exist, such as February 30, and years below 100, where the range of
    // an OLE DATE begins.
    if (!date.isValid() || year < 100)
        return std::nullopt;
    if (out.dateOnly) {
        out.local = COleDateTime(year, month, day, 0, 0, 0).m_dt;
        return out;
    }
    if (value.size() < 15 || value[8].toUpper() != u'T' || !ReadDigits(value, 9, 2, hour) ||
        !ReadDigits(value, 11, 2, minute) || !ReadDigits(value, 13, 2, second))
        return std::nullopt;
    const bool utc = value.size() == 16 && value[15].toUpper() == u'Z';
    if (value.size() > 15 && !utc)
        return std::nullopt;
    // A leap second is the minute's last second.
    const QTime time(hour, minute, std::min(second, 59));
    if (!time.isValid())
        return std::nullopt;
    QDateTime when;
    const QString tzid = line.Param(u"TZID");
    // A final Z outranks a TZID. UTC and zoned times are converted to local time; a time with
    // neither, or with an unknown zone, is taken as local without conversion.
    if (utc) {
        when = QDateTime(date, time, Qt::UTC).toLocalTime();
    } else if (!tzid.isEmpty()) {
        const std::optional<QTimeZone> zone = Zone(tzid);
        when = zone ? QDateTime(date, time, *zone).toLocalTime() : QDateTime(date, time, Qt::LocalTime);
    } else {
        when = QDateTime(date, time, Qt::LocalTime);
    }
    const COleDateTime local = COleDateTime::FromQDateTime(when);
    if (local.GetStatus() != COleDateTime::valid)
        return std::nullopt;
    out.local = local.m_dt;
    return out;
}

QString Parser::Text(const CICalContentLine& line)
{
    // Unescaped before it is cut, so the limit applies to the stored text and a cut cannot fall
    // inside an escape.
    QString text = CICalContentLine::UnescapeText(line.value);
    if (text.size() > CICalendarReader::kMaxTextLength) {
        Approximated(QStringLiteral("%1 cut to %2 characters").arg(line.name).arg(CICalendarReader::kMaxTextLength));
        text.truncate(CICalendarReader::kMaxTextLength);
    }
    return text;
}

// Files one property into the draft. For most properties a repeated line replaces the earlier
// value, whereas EXDATE lines add up. Names not listed here are ignored without a report entry.
void Parser::Property(const CICalContentLine& line)
{
    CAlarmEvent& record = m_draft->record;
    const QString& name = line.name;
    const QString upper = line.value.trimmed().toUpper();
    if (name == QLatin1String("SUMMARY")) {
        record.m_strTitle = Text(line);
    } else if (name == QLatin1String("DESCRIPTION")) {
        record.m_strNote = Text(line);
    } else if (name == QLatin1String("LOCATION")) {
        record.m_strLocation = Text(line);
    } else if (name == QLatin1String("URL")) {
        record.m_strURL = line.value.left(CICalendarReader::kMaxTextLength);
    } else if (name == QLatin1String("UID")) {
        // Series and changed occurrences have their UID cut at the same length, so they still
        // match in Finish.
        m_draft->uid = line.value.left(CICalendarReader::kMaxTextLength);
    } else if (name == QLatin1String("CATEGORIES")) {
        const QStringList categories = CICalContentLine::SplitTextList(line.value.left(CICalendarReader::kMaxTextLength));
        if (!categories.isEmpty())
            record.SetCategoryText(categories.front());
    } else if (name == QLatin1String("PERCENT-COMPLETE")) {
        // An unreadable number becomes 0, and the clamp keeps the value within a BYTE.
        record.m_iCompletePercents = BYTE(std::clamp(upper.toInt(), 0, 100));
    } else if (name == QLatin1String("PRIORITY")) {
        bool ok = false;
        const int priority = upper.toInt(&ok);
        // iCalendar counts from 1, the highest, to 9, while the record counts upwards: 1 to 4
        // become 3, 5 becomes 2, 6 and above become 1. Zero, negative or unreadable values become
        // 0.
        record.m_iPriority = !ok || priority <= 0 ? 0 : priority <= 4 ? 3 : priority == 5 ? 2 : 1;
    } else if (name == QLatin1String("CLASS")) {
        if (upper == QLatin1String("PRIVATE"))
            record.m_bPrivate = TRUE;
        else if (upper == QLatin1String("PUBLIC"))
            record.m_bPrivate = FALSE;
    } else if (name == QLatin1String("STATUS")) {
        // The numbers depend on the kind of record: CANCELLED is 2 for an event but 1 for a task,
        // where CONFIRMED also gives 1. An unknown status leaves the record as it was.
        if (upper == QLatin1String("TENTATIVE") || upper == QLatin1String("NEEDS-ACTION") || upper == QLatin1String("IN-PROCESS"))
            record.m_bStatus = 0;
        else if (upper == QLatin1String("CONFIRMED"))
            record.m_bStatus = 1;
        else if (upper == QLatin1String("CANCELLED"))
            record.m_bStatus = record.m_bTask ? 1 : 2;
        else if (upper == QLatin1String("COMPLETED")) {
            record.m_bStatus = 0;
            record.m_bCompleted = TRUE;
        }
    } else if (name == QLatin1String("RRULE") || name == QLatin1String("RECUR")) {
        Rule(line);
    } else if (name == QLatin1String("DURATION")) {
        m_draft->duration = ParseDuration(upper);
    } else if (name == QLatin1String("DTSTART") || name == QLatin1String("DTEND") || name == QLatin1String("DUE") ||
               name == QLatin1String("COMPLETED") || name == QLatin1String("RECURRENCE-ID")) {
        const std::optional<DateValue> date = Date(line);
        if (!date) {
            Approximated(QStringLiteral("unreadable date %1").arg(ValueName(line)));
            return;
        }
        if (name == QLatin1String("DTSTART")) {
            record.m_tmStart.m_dt = date->local;
            record.m_bEventLastsAllDay = date->dateOnly ? TRUE : FALSE;
            m_draft->hasStart = true;
        } else if (name == QLatin1String("DTEND")) {
            // A DTEND without a time names the day after the last one, while the record stores the
            // last day itself: DTSTART 20240310 with DTEND 20240311 is one day, so the end becomes
            // March 10.
            record.m_tmEnd.m_dt = date->dateOnly ? date->local - 1.0 : date->local;
            m_draft->hasEnd = true;
        } else if (name == QLatin1String("DUE")) {
            // Unlike DTEND, a DUE date is itself the last day, so no day is taken off.
            record.m_tmEnd.m_dt = date->local;
            m_draft->hasDue = true;
        } else if (name == QLatin1String("COMPLETED")) {
            record.m_tmCompleted.m_dt = date->local;
            record.m_bCompleted = TRUE;
        } else {
            m_draft->recurrenceId = date->local;
            if (line.Param(u"RANGE").compare(QLatin1String("THISANDFUTURE"), Qt::CaseInsensitive) == 0)
                Approximated(QStringLiteral("a change of all later occurrences taken for one occurrence"));
        }
    } else if (name == QLatin1String("EXDATE")) {
        for (const QString& value : line.value.split(u',')) {
            // Checked before each value, because one line can carry a long list and several lines
            // add to the same vector.
            if (record.m_tmExceptions.size() >= CICalendarReader::kMaxExceptions) {
                Approximated(QStringLiteral("exception dates after the first %1").arg(CICalendarReader::kMaxExceptions));
                return;
            }
            if (const std::optional<DateValue> date = Date(line, value))
                record.m_tmExceptions.emplace_back(date->local);
        }
    }
}

void Parser::AlarmProperty(const CICalContentLine& line)
{
    // A record has one alarm: the first readable TRIGGER wins, also across several VALARM blocks.
    // One that cannot be read leaves the place free for the next.
    if (line.name != QLatin1String("TRIGGER") || m_draft->trigger)
        return;
    Trigger trigger;
    trigger.relatedEnd = line.Param(u"RELATED").compare(QLatin1String("END"), Qt::CaseInsensitive) == 0;
    if (line.Param(u"VALUE").compare(QLatin1String("DATE-TIME"), Qt::CaseInsensitive) == 0) {
        const std::optional<DateValue> when = Date(line);
        if (!when)
            return;
        trigger.absolute = true;
        trigger.when = when->local;
    } else {
        const std::optional<int64_t> seconds = ParseDuration(line.value.trimmed());
        if (!seconds)
            return;
        trigger.seconds = *seconds;
    }
    m_draft->trigger = trigger;
}

void Parser::Rule(const CICalContentLine& line)
{
    CAlarmEvent& record = m_draft->record;
    const QStringList parts = line.value.split(u';');
    bool hasFreq = false;
    // FREQ is looked for before anything is changed, so a rule without it leaves the record
    // untouched.
    for (const QString& part : parts)
        hasFreq = hasFreq || part.trimmed().startsWith(QLatin1String("FREQ="), Qt::CaseInsensitive);
    if (!hasFreq) {
        Approximated(QStringLiteral("a rule without FREQ left out"));
        return;
    }
    // Defaults for parts the rule does not name. They are set before the loop because the parts
    // may come in any order.
    record.m_bRepeatRateType = CAlarmEvent::repeatYearly;
    record.m_dwRepeatRate = 1;
    record.m_bRepeatEveryMonthType = CAlarmEvent::sameDay;
    std::fill(std::begin(record.m_tblRepeatWeekDays), std::end(record.m_tblRepeatWeekDays), BYTE(0));
    for (const QString& part : parts) {
        const qsizetype equals = part.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = part.left(equals).trimmed().toUpper();
        const QString value = part.mid(equals + 1).trimmed().toUpper();
        if (key == QLatin1String("FREQ")) {
            if (value == QLatin1String("YEARLY"))
                record.m_bRepeatRateType = CAlarmEvent::repeatYearly;
            else if (value == QLatin1String("MONTHLY"))
                record.m_bRepeatRateType = CAlarmEvent::repeatMonthly;
            else if (value == QLatin1String("WEEKLY"))
                record.m_bRepeatRateType = CAlarmEvent::repeatWeekly;
            else {
                record.m_bRepeatRateType = CAlarmEvent::repeatDaily;
                if (value != QLatin1String("DAILY"))
                    Approximated(QStringLiteral("FREQ=%1 taken as daily").arg(value.left(20)));
            }
        } else if (key == QLatin1String("UNTIL")) {
            if (const std::optional<DateValue> until = Date(line, value)) {
                // A date without a time includes that whole day, so it becomes the day's last
                // second. Commit then finds it later than nearly any start time and keeps the day.
                m_draft->until = until->dateOnly ? until->local + 1.0 - 1.0 / kSecondsPerDay : until->local;
                // Type 1 ends the series by date, type 0 by count; if a rule has both parts, the
                // later one decides.
                record.m_bRepeatType = 1;
            }
        } else if (key == QLatin1String("COUNT")) {
            bool ok = false;
            const uint count = value.toUInt(&ok);
            if (ok && count > 0) {
                record.m_dwRepeatCount = count;
                record.m_bRepeatType = 0;
            }
        } else if (key == QLatin1String("INTERVAL")) {
            bool ok = false;
            const uint rate = value.toUInt(&ok);
            if (ok && rate > 0)
                record.m_dwRepeatRate = rate;
        } else if (key == QLatin1String("BYDAY")) {
            static const char* const kDays[7] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
            for (const QString& item : value.split(u',')) {
                // Of a number before the weekday only the sign is used: "-1FR" gives lastWeekday
                // with FR, "2TU" gives sameWeekday with TU. The type is one value for the whole
                // list, so the last item sets it.
                record.m_bRepeatEveryMonthType = item.startsWith(u'-') ? CAlarmEvent::lastWeekday : CAlarmEvent::sameWeekday;
                const QString weekday = item.right(2);
                for (int d = 0; d < 7; ++d)
                    if (weekday == QLatin1String(kDays[d]))
                        record.m_tblRepeatWeekDays[d] = 1;
            }
        } else if (key != QLatin1String("WKST")) {
            // The rest of the rule stays in force when a part is left out. WKST is passed over
            // without an entry.
            Approximated(QStringLiteral("rule part %1 left out").arg(key.left(20)));
        }
    }
}

// Settles the draft and stores it. The order matters: start and end come first, because the expiry
// day needs the start's time of day and an absolute alarm is measured from the start.
void Parser::Commit()
{
    Draft& draft = *m_draft;
    CAlarmEvent& record = draft.record;
    // A task may do without dates; an event needs at least one to have a place in the calendar.
    if (!draft.hasStart && !draft.hasEnd && !draft.hasDue && !record.m_bTask) {
        m_report.Skipped(m_name, QStringLiteral("an event without a date (\"%1\")").arg(record.m_strTitle.left(40)));
        return;
    }
    if (!draft.hasStart && (draft.hasEnd || draft.hasDue))
        record.m_tmStart = record.m_tmEnd;
    if (!draft.hasEnd && !draft.hasDue) {
        double end = record.m_tmStart.m_dt;
        if (draft.duration) {
            end += double(*draft.duration) / kSecondsPerDay;
            // The end of an all-day record is its last day, so one day comes off: P1D ends on the
            // start day, P2D on the day after.
            if (record.m_bEventLastsAllDay && *draft.duration >= kSecondsPerDay)
                end -= 1.0;
        }
        record.m_tmEnd.m_dt = end;
    }
    // Also catches an all-day event whose DTEND equals its DTSTART, since the day taken off puts
    // its end before its start.
    if (record.m_tmEnd.m_dt < record.m_tmStart.m_dt) {
        Approximated(QStringLiteral("\"%1\" ends before it starts").arg(record.m_strTitle.left(40)));
        record.m_tmEnd = record.m_tmStart;
    }
    if (draft.until) {
        // An until time before the start's time of day ends the series the day before.
        const double day = std::floor(*draft.until);
        const double startTime = record.m_tmStart.m_dt - std::floor(record.m_tmStart.m_dt);
        // With a start at 14:00 and an until of March 20, 10:00, the fractions are 0.417 and
        // 0.583, so the last day is March 19. The half second of tolerance absorbs rounding, so an
        // until at exactly the start time keeps its day.
        record.m_tmExpireDate.m_dt = *draft.until - day < startTime - 0.5 / kSecondsPerDay ? day - 1.0 : day;
    }
    if (record.m_bTask) {
        // Tells which dates the file gave: a start copied from the due date above leaves m_bStart
        // FALSE.
        record.m_bStart = draft.hasStart ? TRUE : FALSE;
        record.m_bEnd = draft.hasDue || draft.hasEnd ? TRUE : FALSE;
    }
    if (draft.trigger) {
        const Trigger& trigger = *draft.trigger;
        int64_t leadSeconds = 0;
        if (trigger.absolute) {
            record.m_bAlarmType = 0;
            // Positive when the alarm lies before the start. Rounded, because a DATE fraction
            // rarely hits a whole second exactly.
            leadSeconds = std::llround((record.m_tmStart.m_dt - trigger.when) * kSecondsPerDay);
        } else {
            record.m_bAlarmType = trigger.relatedEnd ? 1 : 0;
            // A trigger of -PT15M holds -900 seconds, which is a lead of 900.
            leadSeconds = -trigger.seconds;
        }
        if (leadSeconds < 0) {
            Approximated(QStringLiteral("an alarm after the time of \"%1\" rings at that time").arg(record.m_strTitle.left(40)));
            leadSeconds = 0;
        }
        // Rounded up so that the alarm does not ring late: 90 seconds become (90 + 59) / 60 = 2
        // minutes. The cap keeps an absolute trigger from centuries ago within a DWORD.
        const int64_t minutes = std::min<int64_t>((leadSeconds + 59) / 60, kMaxDurationSeconds / 60);
        record.m_bAlarm = TRUE;
        record.m_dwAlarmMinutes = DWORD(minutes);
        // Picks the largest unit that divides the lead evenly, 2 for days, 1 for hours, 0 for
        // minutes: 1440 gives 2, 120 gives 1, 90 gives 0. A lead of zero stays in minutes.
        record.m_bAlarmTimeType = minutes > 0 && minutes % 1440 == 0 ? 2 : minutes > 0 && minutes % 60 == 0 ? 1 : 0;
    }
    if (draft.recurrenceId) {
        // One changed occurrence: a record of its own, and a day taken out of its series.
        record.m_bRepeatRateType = CAlarmEvent::repeatNone;
        // Only noted here, because the series may stand further down in the file.
        m_overrides.emplace_back(draft.uid, *draft.recurrenceId);
    }
    record.m_bUseEvent = 1;
    CAlarmEvent* added = m_store.NewEvent(&m_layer);
    *added = record;
    // Set after the assignment, since the draft's record was not given a layer.
    added->m_guidLayer = m_layer;
    // The alarms a series had before today are not rung now; the latest one rings once.
    if (added->m_bAlarm)
        added->ResetAlarmCount(0);
    // The pointer is used again in Finish, after further NewEvent calls, so it relies on the store
    // leaving its records in place. If two series share a UID, emplace keeps the first.
    if (!draft.recurrenceId && added->IsRecurring() && !draft.uid.isEmpty())
        m_series.emplace(draft.uid.toStdU16String(), added);
    ++m_records;
}

void Parser::Finish()
{
    if (m_draft)
        m_report.Skipped(m_name, QStringLiteral("a record cut off by the end of the file"));
    m_draft.reset();
    // An override whose series is not in the file remains as a record of its own.
    for (const auto& [uid, when] : m_overrides) {
        const auto series = m_series.find(uid.toStdU16String());
        if (series == m_series.end())
            continue;
        auto& exceptions = series->second->m_tmExceptions;
        if (exceptions.size() < CICalendarReader::kMaxExceptions)
            exceptions.emplace_back(when);
    }
}
} // namespace

// Works on bytes, before decoding, because a fold may fall between the bytes of one UTF-8
// character.
QByteArray CICalendarReader::Unfold(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // The index just after a line break that starts at i, or -1 if there is none; a CR without
        // LF is ordinary data.
        const qsizetype next = c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? i + 2 : c == '\n' ? i + 1 : -1;
        if (next > 0 && next < bytes.size() && (bytes[next] == ' ' || bytes[next] == '\t')) {
            // Moves onto the blank, and the loop's increment steps past it. Break and one blank
            // vanish, so "SUMM", CR LF, " ARY" becomes "SUMMARY"; further blanks belong to the
            // text.
            i = next;
            continue;
        }
        out += c;
    }
    return out;
}

QString CICalendarReader::Decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Asked after text is built, as the decoder does its work on conversion to a string. One bad
    // sequence sends the whole file to the system code page. A byte order mark is removed because
    // it is no name character, and the first line would be refused.
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    return FromSystemCodePage(std::string_view(bytes.constData(), size_t(bytes.size())));
}

// TRUE says that the file was read, even if it held no record; what was left out of it is in the
// report.
BOOL CICalendarReader::ReadFile(const QString& path, const GUID& layer)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_report.Skipped(name, file.errorString());
        return FALSE;
    }
    if (file.size() > kMaxFileSize) {
        m_report.Skipped(name, QStringLiteral("larger than %1 MB").arg(kMaxFileSize >> 20));
        return FALSE;
    }
    // Bounded once more, as the file may have grown since its size was checked.
    const QByteArray bytes = file.read(kMaxFileSize);
    ReadBytes(bytes, layer, name);
    return TRUE;
}

void CICalendarReader::ReadBytes(QByteArrayView bytes, const GUID& layer, const QString& name)
{
    const QString text = Decode(Unfold(bytes));
    Parser parser(m_store, m_report, layer, name);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        // The last line may lack a line break and is still read.
        if (end < 0)
            end = text.size();
        QStringView line = QStringView(text).mid(start, end - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        parser.Line(line);
        start = end + 1;
    }
    parser.Finish();
}
