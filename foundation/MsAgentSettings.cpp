/*
 * Keeps one process-wide copy of the character settings, guarded by g_lock, and fills it from the
 * registry. The language is loaded and saved apart from the rest, so the two load functions can
 * run in either order. Readers get a copy, which later loads do not change.
 */
#include "foundation/MsAgentSettings.h"

#include "foundation/RegistryAccess.h"
#include "platform/Clock.h"

#include <QDateTime>

#include <mutex>

namespace {

std::mutex g_lock;
MsAgentSettings g_settings;

LONG MainInt(LPCWSTR name, LONG defaultValue)
{
    return ReadRegInt(name, defaultValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

} // namespace

void LoadMsAgentLanguage()
{
    const WORD language = WORD(MainInt(u"MSAgent_LANG", 1033));
    std::lock_guard lock(g_lock);
    g_settings.nLanguage = language;
}

void SaveMsAgentLanguage(WORD langId)
{
    {
        std::lock_guard lock(g_lock);
        g_settings.nLanguage = langId;
    }
    WriteRegInt(u"MSAgent_LANG", langId, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

bool IsInsideWhisperWindow(int nowMinutes, int startMinutes, int endMinutes)
{
    if (endMinutes > startMinutes)
        return nowMinutes > startMinutes && nowMinutes < endMinutes;
    // For 22:00 to 07:00 (1320 to 420), 23:00 is inside as 1380 > 1320 and 06:00 as 360 < 420,
    // while 12:00 meets neither test. Equal ends cover the whole day except that one minute.
    return nowMinutes > startMinutes || nowMinutes < endMinutes;
}

void LoadMsAgentSettings()
{
    int mode = int(MainInt(u"_MICROSOFT_AGENT_CHARACTERS_THINK_ONLY", 0));
    // The time window is looked at only when the stored mode is 0, so think-only takes precedence
    // over whispering.
    if (mode == 0 && MainInt(u"_MICROSOFT_AGENT_WHISPER_MODE_ENABLED", 0) != 0) {
        const int start = int(MainInt(u"_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_HOUR_1", 0)) * 60 +
                          int(MainInt(u"_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_MINUTE_1", 0));
        const int end = int(MainInt(u"_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_HOUR_2", 0)) * 60 +
                        int(MainInt(u"_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_MINUTE_2", 0));
        const QTime now = QDateTime::fromMSecsSinceEpoch(Clock::NowMs()).toLocalTime().time();
        // Whole minutes compare as the window's ends do; the seconds decide at the edges.
        const int nowMinutes = now.hour() * 60 + now.minute();
        const bool exactlyOnMinute = now.second() == 0 && now.msec() == 0;
        bool inside = IsInsideWhisperWindow(nowMinutes, start, end);
        // With a start of 22:00, the time 22:00:30 also counts as minute 1320 and fails the strict
        // comparison, although it is past the start.
        if (!inside && !exactlyOnMinute && nowMinutes == start)
            inside = true; // strictly after the start
        // The end minute is already outside by the helper's test, so this matters only when start
        // and end are equal and the step above has just set inside.
        if (inside && !exactlyOnMinute && nowMinutes == end)
            inside = false;
        if (inside)
            mode = MSAGENT_WHISPER;
    }
    MsAgentSettings read;
    read.nSpeechMode = mode;
    read.bUseDefaultCharacter = ReadRegDword(u"_MICROSOFT_AGENT_CHARACTERS_USE_DEFAULT", 1, CALVORO_MAIN_KEY,
                                             HKEY_CURRENT_USER) != 0;
    read.sCharacterPath = GetRegString(u"_MICROSOFT_AGENT_CHARACTERS_PATH", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    read.bNotifyNewMail = MainInt(u"_MICROSOFT_AGENT_CHARACTERS_USE_NOTIFY_ABOUT_NEW_MAIL", 0) != 0;
    read.bNotifyReminders = MainInt(u"_MICROSOFT_AGENT_CHARACTERS_USE_NOTIFY_ABOUT_NEW_REMINDERS", 0) != 0;
    read.bNotifyOthers = MainInt(u"_MICROSOFT_AGENT_CHARACTERS_USE_NOTIFY_ABOUT_OTHERS", 0) != 0;
    std::lock_guard lock(g_lock);
    // The whole struct is replaced next, so the current language is carried over under the same
    // lock; otherwise it would fall back to 1033.
    read.nLanguage = g_settings.nLanguage;
    g_settings = read;
}

MsAgentSettings GetMsAgentSettings()
{
    std::lock_guard lock(g_lock);
    return g_settings;
}
