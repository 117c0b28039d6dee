#include "plugins/calendar/plugin/AlarmForwarding.h"

#include "plugins/calendar/CAlarmEventHolder.h"

#include "foundation/BstrConversion.h"
#include "foundation/DataFolders.h"
#include "foundation/HostLanguageText.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "platform/Messaging.h"

#include <QFile>
#include <QSaveFile>

namespace {
constexpr int kLangTitle = 732;
constexpr int kLangDateAndTime = 110;
constexpr int kLangAllDay = 2029;
constexpr int kLangNotes = 733;
constexpr int kLangSubject = 575;
// Identifier texts shorter than this are no record's.
constexpr int kShortestIdText = 5;
} // namespace

namespace AlarmForwarding {

QString MessageText(const CAlarmEvent& record, const QString& dueText, int maxLength)
{
    QString text = QStringLiteral("\r\n%1 %2\r\n%3 %4")
                       .arg(HostLanguageText::Get(kLangTitle), record.m_strTitle, HostLanguageText::Get(kLangDateAndTime),
                            dueText);
    if (record.m_bEventLastsAllDay)
        text += QStringLiteral(" (%1)").arg(HostLanguageText::Get(kLangAllDay));
    if (record.m_strNote.isEmpty())
        return text;
    text += QStringLiteral("\r\n") + HostLanguageText::Get(kLangNotes) + QLatin1Char(' ');
    QString note = record.m_strNote;
    if (maxLength > 0)
        note = note.left(std::max<qsizetype>(0, maxLength - text.size()));
    return text + note;
}

int MaxMessageLength()
{
    return ReadRegInt(u"_FORWARD_TO_MOBILE_max_message_lenght", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

bool IsWanted(const CAlarmEvent& record)
{
    return record.m_bForwardAlarmToEmail && !record.m_bForwardPending
        && record.m_nLastForwardedAlarm < int64_t(record.m_dwAlarmCount);
}

HWND HostWindow()
{
    const HWND window = HWND(ReadRegInt(u"HWND", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    return window != 0 && IsWindow(window) ? window : 0;
}

bool Forward(CAlarmEvent& record, const QString& dueText, HWND answerWindow, HWND ownerWindow)
{
    const HWND host = HostWindow();
    if (host == 0)
        return false;
    auto* block = new FORWARD_TO_MOBILE_INFO;
    const QString texts[FORWARD_TO_MOBILE_INFO::COUNT] = {
        record.m_strForwardAddress,
        MessageText(record, dueText, MaxMessageLength()),
        HostLanguageText::Get(kLangSubject),
        record.GetEventIdText(),
        QString::number(answerWindow),
        QString::number(ownerWindow),
    };
    for (int i = 0; i < FORWARD_TO_MOBILE_INFO::COUNT; ++i)
        block->texts[i] = QStringToBstr(texts[i]);
    if (SendMessage(host, WM_FORWARD_TO_MOBILE, reinterpret_cast<WPARAM>(block), FORWARD_TO_MOBILE_TEXT_COUNT) != 1) {
        for (BSTR text : block->texts)
            SysFreeString(text);
        delete block;
        return false;
    }
    record.m_bForwardPending = TRUE;
    record.m_nLastForwardedAlarm = int32_t(std::min<DWORD>(record.m_dwAlarmCount, INT32_MAX));
    ForwardedAlarmStamps::Instance().Stamp(record);
    return true;
}

void OnAnswer(CAlarmEventHolder& store, BSTR idText, LPARAM code)
{
    if (code < FORWARD_TO_MOBILE_DONE_CODE)
        return;
    const QString text = TakeBstrText(idText);
    if (text.size() < kShortestIdText)
        return;
    for (int i = 0; i < store.GetEventCount(); ++i) {
        CAlarmEvent* record = store.GetEvent(i);
        if (record->GetEventIdText() == text) {
            record->m_bForwardPending = FALSE;
            return;
        }
    }
}

} // namespace AlarmForwarding

ForwardedAlarmStamps& ForwardedAlarmStamps::Instance()
{
    static ForwardedAlarmStamps stamps;
    return stamps;
}

ForwardedAlarmStamps::ForwardedAlarmStamps()
{
    Reload();
}

QString ForwardedAlarmStamps::Path() const
{
    return QString::fromUtf16(GetCalendarFolder()) + QLatin1Char('/') + QLatin1String(FILE_NAME);
}

void ForwardedAlarmStamps::Reload()
{
    m_stamps.clear();
    QFile file(Path());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // "<record identifier> <alarm index>" per line; anything else is passed over.
    while (!file.atEnd()) {
        const QList<QByteArray> parts = file.readLine().trimmed().split(' ');
        bool number = false;
        const int index = parts.size() == 2 ? parts[1].toInt(&number) : 0;
        if (number && index >= 0)
            m_stamps.insert(QString::fromLatin1(parts[0]), index);
    }
}

void ForwardedAlarmStamps::ApplyTo(CAlarmEventHolder& store)
{
    for (int i = 0; i < store.GetEventCount(); ++i) {
        CAlarmEvent* record = store.GetEvent(i);
        const auto stamp = m_stamps.constFind(record->GetEventIdText());
        if (stamp != m_stamps.constEnd() && *stamp > record->m_nLastForwardedAlarm)
            record->m_nLastForwardedAlarm = *stamp;
    }
}

bool ForwardedAlarmStamps::Stamp(const CAlarmEvent& record)
{
    if (record.m_nLastForwardedAlarm < 0)
        m_stamps.remove(record.GetEventIdText());
    else
        m_stamps.insert(record.GetEventIdText(), record.m_nLastForwardedAlarm);
    return Save();
}

bool ForwardedAlarmStamps::Save() const
{
    // Written whole under another name and renamed: a crash leaves the old file or the new.
    QSaveFile file(Path());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (auto stamp = m_stamps.constBegin(); stamp != m_stamps.constEnd(); ++stamp)
        file.write(stamp.key().toLatin1() + ' ' + QByteArray::number(stamp.value()) + '\n');
    return file.commit();
}
