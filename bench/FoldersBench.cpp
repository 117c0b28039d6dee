// The local folders window over a folder of 50,000 stored messages, offscreen, each step
// until painted: filling the list when the folder is chosen (with the index load), the
// sort by each column (the slowest counts), scrolling to the end, and the search by From
// and Subject texts over the folder's index.
#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "mail/store/CEmailFile.h"
#include "mail/store/CEmailFolderCache.h"
#include "mail/store/MailFolders.h"
#include "mail/tests/StoreTestInstall.h"
#include "mailui/CListCtrlViewRich.h"
#include "mailui/folders/CEmailFindDlg.h"
#include "mailui/folders/CEmailFoldersDialog.h"
#include "testsupport/TestHome.h"
#include "MedianTime.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {
// FillFolder writes the messages as single files and builds the folder's index once, and
// everything timed works on that folder. Three fresh windows each give one filling time, while
// sorting and scrolling are measured in the first window alone. Three find dialogs then give the
// search times. A list of the wrong length or a search without results ends the run with an error,
// since its times would mean nothing.
constexpr int kMessages = 50000;
const QString kFolder = QStringLiteral("USER_Bench");

// Every field follows from the index: message 42 is from "Person 42", has the subject "About the
// budget 42" and is dated 15 January. The padding of 0 to 699 letters varies the file sizes.
std::string MessageText(int i)
{
    static const char* const words[] = {"meeting", "invoice", "holiday", "report", "garden", "network",
                                        "budget",  "travel",  "kitchen", "server", "lunch",  "project"};
    return "From: Person " + std::to_string(i % 997) + " <p" + std::to_string(i) + "@bench.example>\r\nTo: me@home.example\r\nSubject: About the " +
           words[i % 12] + " " + std::to_string(i) + "\r\nDate: Tue, " + std::to_string(1 + i % 28) +
           " Jan 2024 09:00:00 +0000\r\n\r\nA short body " + std::to_string(i) + ".\r\n" +
           std::string(size_t(i % 700), 'x');
}

void FillFolder()
{
    EnsureMailFolder(kFolder);
    const QString path = GetMailFolderPath(kFolder);
    for (int i = 0; i < kMessages; ++i) {
        CEmailFile message;
        message.m_sText = MessageText(i);
        // Messages whose number divides by three stay unread, so the list shows both states.
        message.m_bRead = i % 3 != 0;
        WriteFileWhole(path + QString::asprintf("/p%d_bench_example_%d.cv_mail", i, i), message.ToBytes(), false);
    }
    // Rebuilt after the last file is written, so the index covers the whole folder and the
    // window's first load does not depend on a partial one.
    CEmailFolderCache cache;
    cache.SetFolder(kFolder);
    cache.Rebuild();
}

void Paint(CEmailFoldersDialog& window)
{
    // Draws at once, so the painting falls within the step being timed.
    window.List()->viewport()->repaint();
}
} // namespace

int main(int argc, char** argv)
{
    TestHome::Enter();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    StoreTestInstall::Prepare();
    GetAppLang().Load(QStringLiteral(LANGUAGE_FILE));
    FillFolder();

    std::vector<double> fills;
    double slowestSort = 0;
    double scroll = 0;
    for (int run = 0; run < 3; ++run) {
        CEmailFoldersDialog window;
        window.resize(1000, 700);
        window.show();
        QApplication::processEvents();
        // Another folder is chosen first, and its events handled, so that selecting the bench
        // folder is a real change and the timed step holds nothing else.
        window.Tree()->setCurrentItem(window.FolderItem(QStringLiteral("CV_trash")));
        QApplication::processEvents();
        fills.push_back(ElapsedMs([&] {
            window.Tree()->setCurrentItem(window.FolderItem(kFolder));
            Paint(window);
        }));
        // Checked before the sorts, because a list that is filled only in part would give times
        // that look too good.
        if (window.List()->GetItemCount() != kMessages) {
            std::fprintf(stderr, "listed %d of %d\n", window.List()->GetItemCount(), kMessages);
            TestHome::Leave();
            return 1;
        }
        if (run == 0) {
            for (int column = 0; column < window.List()->GetColumnCount(); ++column) {
                const double sort = ElapsedMs([&] {
                    window.List()->SortByColumn(column);
                    Paint(window);
                });
                slowestSort = std::max(slowestSort, sort);
            }
            // Going back to the top, painted outside the clock, makes the measured scroll cover
            // the full length of the list.
            window.List()->scrollToTop();
            Paint(window);
            scroll = ElapsedMs([&] {
                window.List()->scrollToBottom();
                Paint(window);
            });
        }
        window.reject();
    }

    std::vector<double> searches;
    int found = 0;
    for (int run = 0; run < 3; ++run) {
        CEmailFindDlg find(QStringLiteral("Bench"), true);
        find.show();
        QApplication::processEvents();
        // The fields are found by object name, and findChild returns null when no child has it, so
        // these names must match the dialog's. The two texts meet in message 8018, for example:
        // 8018 % 997 is 42, and 8018 % 12 is 2, which picks "holiday".
        find.findChild<QComboBox*>(QStringLiteral("1218"))->setCurrentText(QStringLiteral("person 42"));
        find.findChild<QComboBox*>(QStringLiteral("8043"))->setCurrentText(QStringLiteral("holiday"));
        // The search handler is called directly, so the time holds the search and the painting of
        // its results but no handling of a click.
        searches.push_back(ElapsedMs([&] {
            find.OnFindNow();
            find.ResultList()->viewport()->repaint();
        }));
        // Each run overwrites the count, so the check below looks at the last search.
        found = int(find.Results().size());
        find.reject();
    }
    TestHome::Leave();
    if (found == 0) {
        std::fprintf(stderr, "the search found nothing\n");
        return 1;
    }
    std::printf("bench folder_fill_50k: %.0f ms (target <= 800)\n", Median(fills));
    std::printf("bench folder_sort_50k: %.0f ms (target <= 500)\n", slowestSort);
    std::printf("bench folder_scroll_end_50k: %.1f ms (target <= 50)\n", scroll);
    std::printf("bench folder_search_50k: %.0f ms (target <= 250)\n", Median(searches));
    return 0;
}
