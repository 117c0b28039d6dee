// Steps the spelling dialog through 100 KB of text with 100 unknown words, over a
// dictionary built from wamerican: the time of the first search and of each Ignore up to
// the completion message, and prints the slowest step.
#include "modules/spellcheck/CSpellCheckDlg.h"
#include "modules/spellcheck/DictionaryConverter.h"
#include "modules/spellcheck/core/CSpellEngine.h"
#include "modules/spellcheck/core/IDictionaryCatalogue.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr qsizetype kTextBytes = 100 * 1024;
constexpr int kUnknownWords = 100;

class OneLanguage : public IDictionaryCatalogue {
public:
    QList<DictionaryCatalogueEntry> ReadCatalogue() override { return {DictionaryCatalogueEntry{u"English"_qs}}; }
};

double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Sentences of eight plain dictionary words, every so often one made-up word among them.
QString MakeText(const QStringList& words)
{
    QString text;
    int sentence = 0;
    int unknown = 0;
    const qsizetype sentencesPerUnknown = kTextBytes / 64 / kUnknownWords;
    while (text.size() < kTextBytes) {
        QStringList parts;
        for (int i = 0; i < 8; ++i)
            parts.append(words.at((sentence * 8 + i) * 37 % words.size()));
        if (sentence % sentencesPerUnknown == 0 && unknown < kUnknownWords)
            parts[3] = u"qzxw%1"_qs.arg(QChar(u'a' + unknown++ % 26));
        parts[0][0] = parts[0][0].toUpper();
        text += parts.join(u' ') + u". "_qs;
        ++sentence;
    }
    return text;
}
} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        setenv(name, QFile::encodeName(home.path()).constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    OneLanguage english;
    CSpellEngine engine(&english);
    engine.LoadOptions();
    DictionaryConversion conversion;
    conversion.source = u"/usr/share/dict/american-english"_qs;
    conversion.destination = engine.GetOptions()->GetMainDictionaryPath();
    conversion.sourceEncoding = u"utf-8"_qs;
    conversion.targetEncoding = u"windows-1252"_qs;
    conversion.skipNonAlpha = true;
    if (DictionaryConverter().Convert(conversion) != S_OK || engine.LoadDictionaries() != CSpellEngine::kLoaded) {
        std::fprintf(stderr, "cannot build the English dictionary (wamerican installed?)\n");
        return 1;
    }
    QFile list(conversion.source);
    list.open(QIODevice::ReadOnly);
    QStringList words;
    for (const QByteArray& line : list.readAll().split('\n')) {
        if (line.size() >= 3 && line.size() <= 8 && std::all_of(line.begin(), line.end(), [](char c) {
                return c >= 'a' && c <= 'z';
            }))
            words.append(QString::fromLatin1(line));
    }

    QPlainTextEdit edit;
    edit.setPlainText(MakeText(words));
    const qsizetype placed = edit.toPlainText().count(u"qzxw"_qs);
    CSpellCheckDlg dialog(engine, &edit, nullptr);
    double slowest = 0;
    int steps = 0;
    auto start = std::chrono::steady_clock::now();
    QTimer stepper;
    QObject::connect(&stepper, &QTimer::timeout, [&] {
        if (!dialog.isVisible())
            return;
        slowest = std::max(slowest, Milliseconds(start));
        ++steps;
        start = std::chrono::steady_clock::now();
        dialog.findChild<QPushButton*>(u"1014"_qs)->click();
        if (!dialog.isVisible()) {
            slowest = std::max(slowest, Milliseconds(start));
            stepper.stop();
        }
    });
    stepper.start(0);
    dialog.DoModal();
    if (steps != placed) {
        std::fprintf(stderr, "the dialog stopped %d times, not %d\n", steps, int(placed));
        return 1;
    }
    std::printf("bench spell_dialog_step_100kb: %.1f ms (target <= 100)\n", slowest);
    return 0;
}
