/*
 * Turns text into speech with espeak-ng and plays it from a file. Say and SynthesizeToFile both
 * get their bytes from Synthesize, which collects the samples through a callback and wraps them
 * with MakeWave. The synthesizer is started on first use and its state lives in globals, so
 * Synthesize holds one lock from start to end. An empty result stands for every failure on the
 * way, and the callers turn it into 0 or FALSE.
 */
#include "foundation/CAgentSpeech.h"

#include "foundation/SystemFunctions.h"
#include "platform/RuntimeFolder.h"

#include <QSaveFile>
#include <QCoreApplication>
#include <QtEndian>

#include <espeak-ng/speak_lib.h>

#include <mutex>
#include <vector>

namespace {

std::mutex g_synthLock;
int g_sampleRate = 0; // 0: not tried yet, -1: the synthesizer failed to start

// Points at the local vector in Synthesize while a text is being spoken and is null otherwise. It
// is guarded by g_synthLock.
std::vector<short>* g_samples = nullptr;

// Called with blocks of samples, and with a null wave at the end of synthesis. Returning 0 tells
// espeak-ng to continue.
int CollectSamples(short* wave, int count, espeak_EVENT*)
{
    if (wave && count > 0 && g_samples)
        g_samples->insert(g_samples->end(), wave, wave + count);
    return 0;
}

QByteArray MakeWave(const std::vector<short>& samples, int rate)
{
    QByteArray wave;
    const quint32 dataBytes = quint32(samples.size() * 2);
    auto put32 = [&wave](quint32 v) {
        v = qToLittleEndian(v);
        wave.append(reinterpret_cast<const char*>(&v), 4);
    };
    auto put16 = [&wave](quint16 v) {
        v = qToLittleEndian(v);
        wave.append(reinterpret_cast<const char*>(&v), 2);
    };
    wave.append("RIFF");
    // The size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8 of the
    // data chunk's header, then the samples. The whole header is 44 bytes, which Say relies on.
    put32(36 + dataBytes);
    wave.append("WAVEfmt ");
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(quint32(rate));
    put32(quint32(rate) * 2);
    put16(2);
    put16(16);
    wave.append("data");
    put32(dataBytes);
    for (short s : samples)
        put16(quint16(s));
    return wave;
}

} // namespace

QString CAgentSpeech::VoiceForLanguage(WORD langId)
{
    // Drops the sublanguage: 0x0407 and 0x0807 both leave 0x07 and speak German.
    switch (langId & 0x3FF) {
    case 0x05: return QStringLiteral("cs");
    case 0x07: return QStringLiteral("de");
    case 0x0A: return QStringLiteral("es");
    case 0x0C: return QStringLiteral("fr");
    case 0x0E: return QStringLiteral("hu");
    case 0x10: return QStringLiteral("it");
    case 0x13: return QStringLiteral("nl");
    case 0x15: return QStringLiteral("pl");
    case 0x16: return QStringLiteral("pt");
    case 0x19: return QStringLiteral("ru");
    case 0x1B: return QStringLiteral("sk");
    default: return QStringLiteral("en");
    }
}

QByteArray CAgentSpeech::Synthesize(const QString& text, WORD langId, bool whisper)
{
    std::lock_guard lock(g_synthLock);
    if (g_sampleRate == 0) {
        g_sampleRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        // A failed start is remembered as -1, so later calls return at once instead of trying
        // again.
        if (g_sampleRate <= 0)
            g_sampleRate = -1;
        else
            espeak_SetSynthCallback(CollectSamples);
    }
    if (g_sampleRate < 0 || text.trimmed().isEmpty())
        return {};
    const QByteArray voice = (VoiceForLanguage(langId) + (whisper ? QStringLiteral("+whisper") : QString())).toUtf8();
    // English stands in when the wanted voice is missing; the whisper variant is then lost too.
    if (espeak_SetVoiceByName(voice.constData()) != EE_OK && espeak_SetVoiceByName("en") != EE_OK)
        return {};
    std::vector<short> samples;
    g_samples = &samples;
    const QByteArray utf8 = text.toUtf8();
    const espeak_ERROR result =
        espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    espeak_Synchronize();
    g_samples = nullptr;
    if (result != EE_OK || samples.empty())
        return {};
    return MakeWave(samples, g_sampleRate);
}

BOOL CAgentSpeech::SynthesizeToFile(const QString& text, WORD langId, bool whisper, const QString& path)
{
    const QByteArray wave = Synthesize(text, langId, whisper);
    if (wave.isEmpty())
        return FALSE;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(wave) != wave.size())
        return FALSE;
    return file.commit() ? TRUE : FALSE;
}

int CAgentSpeech::Say(const QString& text, WORD langId, bool whisper)
{
    const QByteArray wave = Synthesize(text, langId, whisper);
    if (wave.size() <= 44)
        return 0;
    // One file per process, replaced by rename: a player still reading the last speech
    // keeps the old file.
    const QString path = SpeechFilePath();
    if (path.isEmpty())
        return 0;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(wave) != wave.size() || !file.commit())
        return 0;
    PlaySoundDyn(reinterpret_cast<LPCWSTR>(path.utf16()), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
    const int rate = g_sampleRate > 0 ? g_sampleRate : 22050;
    // Two bytes per sample: 44100 bytes of samples at 22050 Hz are 22050 samples, or 1000 ms. The
    // 64-bit type keeps the multiplication from overflowing on long texts.
    return int((qint64(wave.size() - 44) / 2) * 1000 / rate);
}

QString CAgentSpeech::SpeechFilePath()
{
    // The user's private folder: a shared one would let others replace what is played.
    return RuntimeFolder::FilePath(QStringLiteral("speech-%1.wav").arg(QCoreApplication::applicationPid()));
}
