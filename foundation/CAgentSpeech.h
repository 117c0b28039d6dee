#pragma once
// The character's voice: texts synthesized with espeak-ng into a WAV file (16-bit mono
// PCM) and played through the sound player. The synthesizer is shared by the process and
// used by one caller at a time.
#include "platform/WinTypes.h"

#include <QByteArray>
#include <QString>

class CAgentSpeech {
public:
    // The espeak-ng voice for a language id (primary language in the low 10 bits); English
    // for languages it has no voice of ours for.
    static QString VoiceForLanguage(WORD langId);
    // The text as a WAV file in memory; empty when the synthesizer cannot be used.
    static QByteArray Synthesize(const QString& text, WORD langId, bool whisper);
    // Synthesizes into the file (written through a temporary name); FALSE on failure.
    static BOOL SynthesizeToFile(const QString& text, WORD langId, bool whisper, const QString& path);
    // Synthesizes into the process's speech file and plays it without waiting. Gives the
    // length of the speech in milliseconds, 0 when nothing is played.
    static int Say(const QString& text, WORD langId, bool whisper);
    // The process's speech file in the private runtime folder; empty when there is none.
    static QString SpeechFilePath();
};
