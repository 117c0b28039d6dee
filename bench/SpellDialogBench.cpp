// Steps the spelling dialog through 100 KB of text with 100 unknown words, over a
// dictionary built from wamerican: the time of the first search and of each Ignore up to
// the completion message, and prints the slowest step.
#include "SpellBenchEnglish.h"
#include "modules/spellcheck/CSpellCheckDlg.h"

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
    UseBenchHome(home);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    BenchEnglish english;
    CSpellEngine engine(&english);
    QStringList words;
    if (!LoadBenchEnglish(engine, 3, 8, words))
        return 1;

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
