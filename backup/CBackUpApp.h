#pragma once
// The backup program's application object: with the argument "1" it makes the automatic
// backup silently and ends; otherwise it shows the main dialog until it is closed.
#include <QIcon>
#include <QStringList>

class CTrackLookButton;
class QTreeWidget;
class QWidget;

class CBackUpApp {
public:
    explicit CBackUpApp(const QStringList& arguments);
    // Runs the chosen mode to its end.
    int InitInstance();

    // The icon-and-text arrangement of every push button, read once at start: 4 when the
    // suite centres button texts, else 1.
    static int ButtonArrangement();
    // A push button of the program's dialogs: its control id as object name, its text (a
    // text reference), its icon cut to size and the program's arrangement.
    static CTrackLookButton* MakeButton(QWidget* parent, int id, const QString& text, unsigned icon, int width,
                                        int height);
    // The program's icon (resource 128).
    static QIcon ProgramIcon();
    // Widens a list of parts so that every row's text shows whole.
    static void FitTreeToItems(QTreeWidget* tree);
    // Whether the command line asks for the silent automatic backup.
    static bool IsAutomaticRun(const QStringList& arguments);

private:
    QStringList m_arguments;
};
