// Corrects 200 words of a 300 KB HTML message in the live editor with the spelling
// dialog, over a dictionary built from wamerican: the time of the first search and of each
// Change up to the completion message, and prints the slowest step.
#include "SpellBenchEnglish.h"
#include "foundation/html/CHtmlEditCtrl2.h"
#include "foundation/html/document/HtmlPtr.h"
#include "foundation/html/document/IHTMLDocument2.h"
#include "modules/spellcheck/CSpellCheckHtmlDlg.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr qsizetype kHtmlBytes = 300 * 1024;
constexpr int kMisspelled = 200;

// Paragraphs of sentences of eight dictionary words with bold and italic words and an
// entity among them; every so often a word with two letters swapped.
QString MakeHtml(const QStringList& words)
{
    QString html;
    int sentence = 0;
    int misspelled = 0;
    const qsizetype sentencesPerMistake = kHtmlBytes / 80 / kMisspelled;
    while (html.size() < kHtmlBytes) {
        html += u"<p>"_qs;
        for (int s = 0; s < 3; ++s, ++sentence) {
            QStringList parts;
            for (int i = 0; i < 8; ++i)
                parts.append(words.at((sentence * 8 + i) * 37 % words.size()));
            if (sentence % sentencesPerMistake == 0 && misspelled < kMisspelled) {
                std::swap(parts[3][1], parts[3][2]);
                ++misspelled;
            }
            parts[0][0] = parts[0][0].toUpper();
            parts[2] = u"<b>"_qs + parts[2] + u"</b>"_qs;
            parts[5] = u"<i>"_qs + parts[5] + u"</i> &amp;"_qs;
            html += parts.join(u' ') + u". "_qs;
        }
        html += u"</p>\n"_qs;
    }
    return html;
}
} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    UseBenchHome(home);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    BenchEnglish english;
    CSpellEngine engine(&english);
    QStringList words;
    if (!LoadBenchEnglish(engine, 4, 8, words))
        return 1;

    const QString path = home.filePath(u"message.html"_qs);
    QFile page(path);
    page.open(QIODevice::WriteOnly);
    page.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>");
    page.write(MakeHtml(words).toUtf8());
    page.write("</body></html>");
    page.close();
    CHtmlEditCtrl2 editor;
    editor.resize(800, 600);
    editor.show();
    editor.Navigate(path);
    HtmlPtr<IHTMLDocument2> document;
    if (!editor.WaitUntilComplete(60000) || !editor.SetDesignMode(TRUE) || FAILED(editor.GetDocument(document.Out()))) {
        std::fprintf(stderr, "the editor did not load the message\n");
        return 1;
    }

    // A word without suggestions would raise a box: such a word is ignored instead.
    CSpellCheckHtmlDlg dialog(engine, document.Get(), nullptr);
    double slowest = 0;
    int changes = 0;
    auto start = std::chrono::steady_clock::now();
    QTimer stepper;
    QObject::connect(&stepper, &QTimer::timeout, [&] {
        if (!dialog.isVisible())
            return;
        slowest = std::max(slowest, Milliseconds(start));
        start = std::chrono::steady_clock::now();
        auto* suggestions = dialog.findChild<QListWidget*>(u"1023"_qs);
        const bool usable = suggestions->count() > 0 && !suggestions->item(0)->text().startsWith(u'(');
        if (usable) {
            suggestions->setCurrentRow(0);
            ++changes;
        }
        dialog.findChild<QPushButton*>(usable ? u"1017"_qs : u"1014"_qs)->click();
        if (!dialog.isVisible()) {
            slowest = std::max(slowest, Milliseconds(start));
            stepper.stop();
        }
    });
    // Without a presenter the completion message answers at once and the run ends.
    stepper.start(0);
    dialog.DoModal();
    if (changes < kMisspelled * 9 / 10) {
        std::fprintf(stderr, "the dialog changed %d words, not about %d\n", changes, kMisspelled);
        return 1;
    }
    std::fprintf(stderr, "%d words changed\n", changes);
    std::printf("bench spell_html_step_300kb: %.1f ms (target <= 500)\n", slowest);
    return 0;
}
