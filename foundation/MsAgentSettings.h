#pragma once
// The process-wide settings of the animated character, read from the main key: the
// character's language, how it speaks (aloud, thinking, or whispering inside a time
// window), which character, and which events it announces.
#include "platform/WinTypes.h"

#include <QString>

// How the character says a text.
constexpr int MSAGENT_SPEAK = 0;
constexpr int MSAGENT_THINK = 1;
constexpr int MSAGENT_WHISPER = 2;

struct MsAgentSettings {
    WORD nLanguage = 1033;
    int nSpeechMode = MSAGENT_SPEAK;
    BOOL bUseDefaultCharacter = 1;
    QString sCharacterPath;
    BOOL bNotifyNewMail = 0;
    BOOL bNotifyReminders = 0;
    BOOL bNotifyOthers = 0;
};

// "MSAgent_LANG" (default 1033), read once at load and by this call.
void LoadMsAgentLanguage();
void SaveMsAgentLanguage(WORD langId);
// Everything else; the speech mode follows the clock at the time of the call.
void LoadMsAgentSettings();
// A copy of the settings as last loaded.
MsAgentSettings GetMsAgentSettings();

// Whisper inside [start, end] (minutes of the day, both exclusive); a window whose end is
// not later than its start runs over midnight.
bool IsInsideWhisperWindow(int nowMinutes, int startMinutes, int endMinutes);
