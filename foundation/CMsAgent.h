#pragma once
// A client of the animated character: loads the built-in character (also when a character
// file is chosen), applies the configured language and queues requests to it. Request
// completions reach a window of the program as posted messages (SetNotifyWindow).
// GUI thread only.
#include "platform/HResult.h"
#include "platform/WindowMessages.h"

#include <QString>

class CAgentCharacter;
class CMsAgentSink;

class CMsAgent {
public:
    explicit CMsAgent(BOOL withCharacter);
    virtual ~CMsAgent();
    CMsAgent(const CMsAgent&) = delete;
    CMsAgent& operator=(const CMsAgent&) = delete;

    BOOL ApplyLanguage();
    // Request ids; -1 (0 for Play) without character.
    long Speak(const QString& text);
    long MoveTo(int x, int y);
    long Play(const QString& animation);
    long Show(BOOL fast);
    long Hide(BOOL fast);
    BOOL IsVisible();
    long HasOtherClients();
    void StopAll(long types);
    void ShowDefaultCharacterProperties();
    void SetNotifyWindow(HWND window, UINT message);

    bool HasCharacter() const { return m_character != nullptr; }
    HRESULT GetLastResult() const { return m_lastResult; }
    // The character's window (for pictures and tests); null without character.
    CAgentCharacter* Character() const { return m_character; }

private:
    long m_characterId = 0;
    long m_lastRequestId = 0;
    long m_sinkId = 0;
    bool m_server = false;
    CAgentCharacter* m_character = nullptr;
    HRESULT m_lastResult = S_OK;
    CMsAgentSink* m_sink = nullptr;
};

// Whether the character can be loaded and shown (the first-run check).
BOOL TestMsAgentAvailable();
