/*
 * Loads a Polish fixture file and checks line lookup, the resolving of text references and the
 * translation of dialogs and menus built in the tests. A reference starting with "$" takes a line
 * of the language file, one starting with "#" a part of a string resource. The fixture reloads its
 * table and resources for each test, while the free functions need the application-wide table
 * loaded separately. A global test environment keeps one QApplication alive around the tests,
 * since they create widgets.
 */
#include "foundation/CLang.h"
#include "foundation/StringTable.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
class Application : public testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv, so these must outlive it and are static
        // rather than local.
        static int argc = 1;
        static char name[] = "foundation_lang";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
    }
    // Deleted while the test program is still running, not during static destruction.
    void TearDown() override { delete m_app; }

private:
    QApplication* m_app = nullptr;
};
// Registered during static initialisation, so it is in place before the tests start. The test
// framework takes ownership of the object.
const auto* const g_app = testing::AddGlobalTestEnvironment(new Application);

const QString kFixture = QStringLiteral(FIXTURE_DIR "/Polski.lan");

class Lang : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lang.Load(kFixture));
        // Two shapes of resource: one with two parts separated by a line feed, and one with a
        // single part.
        SetStringResource(5, QStringLiteral("Group\nGrupa"));
        SetStringResource(6, QStringLiteral("Only part"));
    }
    CLang lang;
};

// The dialog must already have a layout, as the widget is added to it without a check. The id goes
// into the object name, and the dialog owns the widget as its parent.
template <typename T>
T* Add(QDialog& dialog, const char* id, const QString& text)
{
    auto* widget = new T(text, &dialog);
    widget->setObjectName(QLatin1String(id));
    dialog.layout()->addWidget(widget);
    return widget;
}
} // namespace

TEST_F(Lang, FileRulesAndLookups)
{
    struct Case {
        int id;
        QString text;
    };
    const Case cases[] = {
        {1, ""},                                    // comment
        {4, ""},                                    // "0004:" holds nothing
        {10, ""},                                   // text begins with "/"
        {11, ""},                                   // "/" second
        {12, "ab/c keeps a later slash"},
        {21, "Minimize to system tray"},
        {22, "One\nTwo    Tab\rCR"},
        {30, "second"},                             // a later line wins
        {40, QStringLiteral(u"Zażółć gęślą jaźń")},  // read in the language's code page
        {50, ""},                                   // no CR LF after the last line
        {12345, ""},
        {-1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(lang.GetText(c.id), c.text);
    }
    EXPECT_EQ(lang.GetMaxId(), 9999);
    // The code page follows from the file name without folder and extension, with either kind of
    // slash: "Polski" gives 1250, "Russian" 1251 and "English" 1252.
    EXPECT_EQ(LanguageFileCodePage("C:\\Calvoro\\Languages\\Polski.lan"), 1250u);
    EXPECT_EQ(LanguageFileCodePage("/opt/calvoro/Languages/Russian.lan"), 1251u);
    EXPECT_EQ(LanguageFileCodePage("English.lan"), 1252u);
}

TEST_F(Lang, MissingFileLeavesAnEmptyTable)
{
    EXPECT_FALSE(lang.Load(QStringLiteral(FIXTURE_DIR "/Missing.lan")));
    EXPECT_EQ(lang.GetCount(), 0);
    EXPECT_EQ(lang.GetText(21), QString());
}

TEST_F(Lang, ReferencesResolve)
{
    // kind is 1 for "$", -1 for "#" and 0 for text that is no reference. "$159 Use secure..."
    // splits into id 159 and the text after the first blank; for kind 0 the rest is the whole
    // text.
    struct Case {
        QString text;
        int kind;
        int id;
        QString rest;
    };
    const Case cases[] = {
        {"$159 Use secure SSL/TLS connection", 1, 159, "Use secure SSL/TLS connection"},
        {"#12 Fallback", -1, 12, "Fallback"},
        {"$21 ", 1, 21, ""},
        {"$21", 0, 0, "$21"},          // no blank
        {"$ 21 text", 0, 0, "$ 21 text"},  // blank at once
        {"Plain text", 0, 0, "Plain text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        int id = 0;
        QString rest;
        EXPECT_EQ(ResolveTextRef(c.text, id, rest), c.kind);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(rest, c.rest);
    }
    // Parts count from 0, so part 1 of "Group\nGrupa" is "Grupa". A resource with a single part
    // gives that part for index 1 too.
    EXPECT_EQ(LoadResStringPart(5, 1), "Grupa");
    EXPECT_EQ(LoadResStringPart(6, 1), "Only part");
    EXPECT_EQ(LoadResStringPart(6, 0), "Only part");

    // The calls below name no table, so the application-wide one has to be loaded first; the
    // fixture's own table does not serve them.
    ASSERT_TRUE(GetAppLang().Load(kFixture));
    EXPECT_EQ(TranslateTextRef("$21 Fallback"), "Minimize to system tray");
    // A missing line gives an empty string here, not the fallback, unlike the controls of a
    // translated dialog.
    EXPECT_EQ(TranslateTextRef("$777 Fallback"), "");
    EXPECT_EQ(TranslateTextRef("#5 x"), "Grupa");
    EXPECT_EQ(TranslateTextRef("literal"), "literal");
    EXPECT_EQ(QString::fromUtf16(GetLangText(21)), "Minimize to system tray");
    EXPECT_EQ(QString::fromUtf16(GetLangText(777)), "");
}

TEST_F(Lang, DialogIsTranslatedWithUniqueAccelerators)
{
    QDialog dialog;
    dialog.setLayout(new QVBoxLayout);
    dialog.setWindowTitle("$200 Settings");
    auto* known = Add<QLabel>(dialog, "1001", "$21 Minimize");
    auto* missing = Add<QLabel>(dialog, "1002", "$777 Fallback text");
    auto* literal = Add<QLabel>(dialog, "1003", "$21");
    auto* group = Add<QGroupBox>(dialog, "1004", "#5 Group");
    auto* save = Add<QPushButton>(dialog, "1", "$201 Save");           // Zapisz
    auto* other = Add<QPushButton>(dialog, "2", "$778 Zoom");          // missing line, Z taken
    auto* quit = Add<QPushButton>(dialog, "3", "&Quit");                // keeps Q
    auto* query = Add<QCheckBox>(dialog, "4", "Query");                 // Q blocked
    auto* doubled = Add<QPushButton>(dialog, "5", "Fish && Chips");     // blocks nothing, gets none
    auto* fetch = Add<QPushButton>(dialog, "6", "Fetch");
    auto* noTab = Add<QPushButton>(dialog, "7", "Apply");
    // A button that cannot take the focus is given no accelerator, although A would be free.
    noTab->setFocusPolicy(Qt::NoFocus);
    auto* digits = Add<QPushButton>(dialog, "8", "...");

    ASSERT_TRUE(lang.TranslateWindow(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Ustawienia");
    EXPECT_EQ(known->text(), "Minimize to system tray");
    EXPECT_EQ(missing->text(), "Fallback text");
    EXPECT_EQ(literal->text(), "$21");
    EXPECT_EQ(group->title(), "Grupa");
    // Accelerators are chosen on the translated text: "Zapisz" takes Z, so "Zoom" moves on to its
    // next letter, o. "Quit" has its own mark on Q, so "Query" ends up with u.
    EXPECT_EQ(save->text(), "&Zapisz");
    EXPECT_EQ(other->text(), "Z&oom");
    EXPECT_EQ(quit->text(), "&Quit");
    EXPECT_EQ(query->text(), "Q&uery");
    EXPECT_EQ(doubled->text(), "Fish && Chips");
    // F is still free because "Fish && Chips" was left without an accelerator.
    EXPECT_EQ(fetch->text(), "&Fetch");
    EXPECT_EQ(noTab->text(), "Apply");
    EXPECT_EQ(digits->text(), "...");
    EXPECT_EQ(dialog.findChild<QPushButton*>("1"), save);  // control ids stay the object names
    EXPECT_FALSE(lang.TranslateWindow(nullptr));
}

TEST_F(Lang, CaptionOfAMissingLineBecomesEmpty)
{
    QDialog dialog;
    dialog.setWindowTitle("$777 Caption");
    ASSERT_TRUE(lang.TranslateWindow(&dialog));
    // A caption differs from a control in two ways: a missing line empties it instead of leaving
    // the fallback, and a "#" reference, resolved in the group box title of the dialog test, stays
    // as written.
    EXPECT_EQ(dialog.windowTitle(), "");
    dialog.setWindowTitle("#5 Caption");
    lang.TranslateWindow(&dialog);
    EXPECT_EQ(dialog.windowTitle(), "#5 Caption");
}

TEST_F(Lang, MenusKeepTheirShortcutPart)
{
    QMenu menu;
    QAction* options = menu.addAction("$101 Options\tCtrl+P");
    QAction* ownTab = menu.addAction("$102 Options\tCtrl+P");
    menu.addSeparator();
    QMenu* sub = menu.addMenu("$103 File");
    QAction* inner = sub->addAction("$21 Minimize\tAlt+M");
    QAction* literal = menu.addAction("Exit\tAlt+F4");

    // With TRUE the part after the tab survives. The second entry ends with Ctrl+O although it was
    // written with Ctrl+P, so a shortcut held by the language line wins over the menu's own.
    // Submenu titles and the entries inside them are translated in the same call.
    ASSERT_TRUE(lang.TranslateMenu(&menu, TRUE));
    EXPECT_EQ(options->text(), "Options\tCtrl+P");
    EXPECT_EQ(ownTab->text(), "Opcje\tCtrl+O");
    EXPECT_EQ(sub->title(), "Plik");
    EXPECT_EQ(inner->text(), "Minimize to system tray\tAlt+M");
    EXPECT_EQ(literal->text(), "Exit\tAlt+F4");

    QMenu plain;
    QAction* dropped = plain.addAction("$101 Options\tCtrl+P");
    // With FALSE the tab and the shortcut after it are cut off: "Options\tCtrl+P" ends as
    // "Options".
    ASSERT_TRUE(lang.TranslateMenu(&plain, FALSE));
    EXPECT_EQ(dropped->text(), "Options");
    EXPECT_FALSE(lang.TranslateMenu(static_cast<QMenu*>(nullptr), TRUE));
}

// The shipped English file loads and holds the lines the foundation quotes.
TEST(EnglishFile, HoldsTheQuotedLines)
{
    // Uses a table of its own, apart from the Polish fixture.
    CLang english;
    ASSERT_TRUE(english.Load(QStringLiteral(LANGUAGES_DIR "/English.lan")));
    EXPECT_EQ(english.GetText(45), "ERROR!");
    EXPECT_EQ(english.GetText(1182), "PM");
    EXPECT_EQ(english.GetText(1183), "AM");
    EXPECT_TRUE(english.GetText(444).startsWith("Application can not create/update file"));
}
