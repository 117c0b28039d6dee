// The filter extras, white list, mobile device and auto-responder pages as a user clicks
// them offscreen, each value read back from the store, and the stored device list.
#include "settings/rules/CSetupAddEditExtraMobileDevice.h"
#include "settings/rules/CSetupEmailAutoResponder.h"
#include "settings/rules/CSetupEmailAutoResponderMore.h"
#include "settings/rules/CSetupEmailFiltryDodatek.h"
#include "settings/rules/CSetupEmailFiltryWhiteList.h"
#include "settings/rules/CSetupFiltryForwarding.h"
#include "settings/rules/CSetupMobileDeviceExtra.h"
#include "settings/rules/CSetupReminderMobileDevice.h"

#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "foundation/controls/CMessageBox.h"
#include "foundation/RegisterComModule.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/filters/ForwardingRelayOptions.h"
#include "mail/filters/MobileDevice.h"
#include "modules/clients/CWrapper_IMailAddressBook.h"
#include "platform/DataProtection.h"
#include "platform/DialogService.h"
#include "platform/WideText.h"
#include "settings/tests/SettingsTestProgram.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {
// Child key of the main key that holds the stored mobile devices as flat values, each name
// starting with the device's index. StoreDevices and StoredDeviceValues reach it directly, so the
// stored layout is checked without going through the code that loads and saves it.
const char16_t* const kDevicesKey = CALVORO_MAIN_KEY u"\\MobileDevices";

// Finds a control by its numeric id, which the pages set as the Qt object name in decimal. The
// template type narrows the search and spares the caller a cast; the default QWidget serves tests
// that only ask whether a control is enabled.
template <typename T = QWidget>
T* Control(QWidget* page, int id)
{
    T* control = nullptr;
    for (T* candidate : page->findChildren<T*>(QString::number(id))) {
        // findChildren descends through the whole object tree, including dialogs parented to the
        // page, and those may reuse a number. Comparing window() keeps the search to controls in
        // the page's own top-level window. If several still match, the last one is returned.
        if (candidate->window() == page->window())
            control = candidate;
    }
    // A missing control is recorded with its id and null is returned, so the id in the failure
    // text tells which lookup went wrong.
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// Clicks a button that opens a modal window, inside DialogTest::WhileModal's run.
void Open(QWidget* page, int id)
{
    // No posted messages are run here, unlike in ClickId: click() returns only once the modal
    // window has closed, and the callback given to WhileModal works in that window meanwhile.
    Control<QAbstractButton>(page, id)->click();
}

void ClickId(QWidget* page, int id)
{
    // Apply follows the page's state through posted messages.
    SettingsTest::RunPosted();
    Control<QAbstractButton>(page, id)->click();
    // The second run lets the effects of the click settle, such as greyed fields and the state of
    // Apply, so the caller can read them on its next line.
    SettingsTest::RunPosted();
}

bool ApplyEnabled(QWidget* page, int applyId)
{
    // Without this run the button would still show its state from before the last edit, because
    // Apply is updated by a posted message.
    SettingsTest::RunPosted();
    return Control<QAbstractButton>(page, applyId)->isEnabled();
}

QString Main(const char16_t* name)
{
    QString value;
    return ReadRegString(name, value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) ? value : QStringLiteral("<none>");
}

// Same as Main for the key of the e-mail accounts. It takes a QString because the per-account
// names are built at run time by EmailAccountSettings::ValueName.
QString Accounts(const QString& name)
{
    QString value;
    return ReadRegString(Wide(name), value, EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER) ? value : QStringLiteral("<none>");
}

QString Confirmation(const char16_t* name)
{
    QString value;
    return ReadRegString(name, value, CMessageBox::CONFIRMATIONS_KEY, HKEY_CURRENT_USER) ? value
                                                                                        : QStringLiteral("<none>");
}

// Removes values so that a page opened afterwards shows its defaults whatever earlier tests
// stored. The result of DeleteValue is ignored, as a name may already be absent. A failed
// assertion leaves only this helper, and the calling test goes on.
void ClearMain(std::initializer_list<const char16_t*> names)
{
    CRegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_ALL_ACCESS));
    for (const char16_t* name : names)
        key.DeleteValue(name);
}

// Base of the page tests. It routes message boxes to a scripted presenter, so no test waits for a
// user. The presenter is a member of the fixture and is unregistered in TearDown, before it is
// destroyed, so DialogService is not left with a dangling pointer.
class RulesPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        SettingsTest::Prepare();
        DialogService::SetPresenter(&boxes);
    }
    void TearDown() override { DialogService::SetPresenter(nullptr); }

    // Tests queue an answer with AnswerNextBox before the click that raises the box, then read the
    // recorded text from Shown(). Queueing after the click would be too late, since the box is
    // answered inside it.
    ScriptedDialogPresenter boxes;
};

// ---- filter extras ------------------------------------------------------------------

TEST_F(RulesPages, FilterExtrasStartFromTheDefaultsAndKeepTheWavePathAcrossSoundChoices)
{
    // With all six values gone the page has to fall back on its defaults: confirmation and keeping
    // a copy on, logging off, no sound.
    ClearMain({u"_Setup_Email_Filters_Confirm_Deletions", u"_Setup_Email_Filters_Keep_copy_of_spam",
               u"_Setup_Email_Filters_Enable_log", u"_Setup_Email_Filters_log_path", u"_Setup_Email_Filters_PlaySound",
               u"_Setup_Email_Filters_PlaySound_path"});
    using Page = CSetupEmailFiltryDodatek;
    {
        // This page lives in its own scope so that it is gone before the store is rewritten below.
        // A page shows what it read when it was opened, so the second half needs a new one.
        Page page;
        page.show();
        EXPECT_TRUE(Control<QCheckBox>(&page, Page::ID_CONFIRM)->isChecked());
        EXPECT_TRUE(Control<QCheckBox>(&page, Page::ID_KEEP_COPY)->isChecked());
        EXPECT_FALSE(Control<QCheckBox>(&page, Page::ID_LOG)->isChecked());
        EXPECT_FALSE(Control(&page, Page::ID_LOG_PATH)->isEnabled());
        EXPECT_FALSE(Control(&page, Page::ID_LOG_BROWSE)->isEnabled());
        // Viewing the log does not depend on logging being on, as the path and browse controls do:
        // an old log can still be looked at.
        EXPECT_TRUE(Control(&page, Page::ID_LOG_VIEW)->isEnabled());
        EXPECT_TRUE(Control<QRadioButton>(&page, Page::ID_NO_SOUND)->isChecked());
        for (int id : {Page::ID_WAVE_PATH, Page::ID_WAVE_TEST, Page::ID_WAVE_BROWSE, Page::ID_WAVE_AUTO})
            EXPECT_FALSE(Control(&page, id)->isEnabled()) << id;
        EXPECT_FALSE(ApplyEnabled(&page, Page::ID_APPLY));
        DialogTest::SaveScreenshot(&page, QStringLiteral("settings_filter_extras"));
    }

    // The log path is 9 + 60 + 12 = 81 characters and the wave path 18 + 55 + 4 = 77, long enough
    // to show up a short fixed buffer on reading or writing.
    const QString longLog = QStringLiteral("/var/tmp/") + QString(60, u'l') + QStringLiteral("/filters.log");
    const QString wave = QStringLiteral("/usr/share/sounds/") + QString(55, u'w') + QStringLiteral(".wav");
    // The sound choice is one stored number: 2 selects the wave file here, and choosing the beep
    // further down stores 1.
    WriteRegString(u"_Setup_Email_Filters_PlaySound", QStringLiteral("2"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"_Setup_Email_Filters_PlaySound_path", wave, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"_Setup_Email_Filters_Enable_log", QStringLiteral("1"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"_Setup_Email_Filters_log_path", longLog, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    Page page;
    page.show();
    EXPECT_TRUE(Control<QRadioButton>(&page, Page::ID_WAVE)->isChecked());
    EXPECT_TRUE(Control(&page, Page::ID_WAVE_AUTO)->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(&page, Page::ID_WAVE_PATH)->text(), wave) << "long paths are read whole";
    EXPECT_EQ(Control<QLineEdit>(&page, Page::ID_LOG_PATH)->text(), longLog);
    EXPECT_TRUE(Control(&page, Page::ID_LOG_PATH)->isEnabled());

    // Choosing the beep greys the wave path but keeps its text, and Apply writes the path along
    // with the new choice. A user who later returns to the wave file finds it again.
    ClickId(&page, Page::ID_BEEP);
    EXPECT_FALSE(Control<QRadioButton>(&page, Page::ID_WAVE)->isChecked());
    EXPECT_FALSE(Control(&page, Page::ID_WAVE_PATH)->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(&page, Page::ID_WAVE_PATH)->text(), wave);
    // Both boxes are on at this point, confirmation by default and logging from the store, so each
    // click turns one off and both are expected as "0" after Apply.
    ClickId(&page, Page::ID_CONFIRM);
    ClickId(&page, Page::ID_LOG);
    EXPECT_FALSE(Control(&page, Page::ID_LOG_PATH)->isEnabled());
    ASSERT_TRUE(ApplyEnabled(&page, Page::ID_APPLY));
    ClickId(&page, Page::ID_APPLY);
    EXPECT_EQ(Main(u"_Setup_Email_Filters_PlaySound"), u"1"_qs);
    EXPECT_EQ(Main(u"_Setup_Email_Filters_PlaySound_path"), wave);
    EXPECT_EQ(Main(u"_Setup_Email_Filters_Confirm_Deletions"), u"0"_qs);
    // This box was never touched and had no stored value. Apply writes the whole page, so the
    // default becomes an explicit "1".
    EXPECT_EQ(Main(u"_Setup_Email_Filters_Keep_copy_of_spam"), u"1"_qs);
    EXPECT_EQ(Main(u"_Setup_Email_Filters_Enable_log"), u"0"_qs);
    EXPECT_EQ(Main(u"_Setup_Email_Filters_log_path"), longLog);
    // Apply also makes the stored state the new base for comparison, so the button goes off again
    // until the next change.
    EXPECT_FALSE(ApplyEnabled(&page, Page::ID_APPLY));
}

// Walks the sources of the Auto button from the weakest up: first neither exists, then only the
// theme file, then the scheme value as well. The order matters, because each later source must win
// over the one before it.
TEST_F(RulesPages, AutoTakesTheStoredSchemeSoundThenTheThemeElseSaysSo)
{
    QTemporaryDir data;
    const QString theme = data.path() + QStringLiteral("/sounds/freedesktop/stereo");
    ASSERT_TRUE(QDir().mkpath(theme));
    const QByteArray oldDirs = qgetenv("XDG_DATA_DIRS");
    // The search is pointed at an empty temporary folder, so sounds installed on the test machine
    // cannot be found. The old value is put back at the end, as the environment is shared by the
    // whole process.
    qputenv("XDG_DATA_DIRS", data.path().toUtf8());
    constexpr LPCWSTR key = u"AppEvents\\Schemes\\Apps\\Explorer\\EmptyRecycleBin\\.Current";
    // A scheme sound left in the store would be taken first and hide the two weaker cases.
    DeleteRegKey(HKEY_CURRENT_USER, key);
    // The wave choice must be stored before the page opens: with any other choice the Auto button
    // is grey, and click() on a disabled button does nothing.
    WriteRegString(u"_Setup_Email_Filters_PlaySound", QStringLiteral("2"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);

    CSetupEmailFiltryDodatek page;
    page.show();
    QLineEdit* path = Control<QLineEdit>(&page, CSetupEmailFiltryDodatek::ID_WAVE_PATH);
    // Text typed by the user, to show that a failed detection warns but does not clear or replace
    // the path.
    path->setText(QStringLiteral("typed.wav"));
    boxes.AnswerNextBox(IDOK);
    ClickId(&page, CSetupEmailFiltryDodatek::ID_WAVE_AUTO);
    ASSERT_FALSE(boxes.Shown().isEmpty());
    // The presenter records a box as kind, caption, text and flags joined by bars, with the flags
    // as a decimal number.
    EXPECT_EQ(boxes.Shown().last(), QStringLiteral("box|WARNING|Failed to autodetect.\nEnter path by yourself.|%1")
                                        .arg(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(path->text(), QStringLiteral("typed.wav"));

    // An empty file is enough, since only its presence is looked for. The QFile is a temporary and
    // closes at the end of this statement, so the file exists before the click.
    QFile(theme + QStringLiteral("/trash-empty.oga")).open(QIODevice::WriteOnly);
    ClickId(&page, CSetupEmailFiltryDodatek::ID_WAVE_AUTO);
    EXPECT_EQ(path->text(), theme + QStringLiteral("/trash-empty.oga"));

    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, key));
    // The theme file is still in place, so this result shows that the scheme value comes first.
    // The test creates no file at this path: the stored text is taken as it is.
    ASSERT_TRUE(WriteRegString(u"", u"/srv/sounds/empty.wav"_qs, key, HKEY_CURRENT_USER));
    ClickId(&page, CSetupEmailFiltryDodatek::ID_WAVE_AUTO);
    EXPECT_EQ(path->text(), u"/srv/sounds/empty.wav"_qs);
    DeleteRegKey(HKEY_CURRENT_USER, key);
    qputenv("XDG_DATA_DIRS", oldDirs);
}

// ---- white list ---------------------------------------------------------------------

class WhiteListPage : public RulesPages {
protected:
    // Runs once before the first test of the suite and before any SetUp, so it needs its own
    // Prepare call: the store has to be ready before the modules are registered. Registration is
    // then shared by the tests of this suite.
    static void SetUpTestSuite()
    {
        SettingsTest::Prepare();
        ASSERT_TRUE(RegisterComModule(TRUE, QStringLiteral(MISSIVAR_MODULE)));
        ASSERT_TRUE(RegisterComModule(TRUE, QStringLiteral(CORVANE_MODULE)));
    }
    // Path of the address book database. Tests delete the file to begin with an empty book, or put
    // a folder in its place to make opening fail.
    static QString BookFile() { return QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/AddressBook.db"); }
};

TEST_F(WhiteListPage, ValuesRoundTripAndTheSwitchGreysTheBookButton)
{
    // The mixed case is deliberate: the address must come back from the page and from the store
    // without being changed to lower case.
    WriteRegString(u"_Setup_EMAIL_FILTRY_WHITE_LIST", u"Boss@Work.example"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"_Setup_EMAIL_FILTRY_WHITE_LIST_AddAB", u"0"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    using Page = CSetupEmailFiltryWhiteList;
    Page page;
    page.show();
    auto* list = Control<QPlainTextEdit>(&page, Page::ID_LIST);
    EXPECT_EQ(list->toPlainText(), u"Boss@Work.example"_qs);
    EXPECT_TRUE(Control(&page, Page::ID_FROM_BOOK)->isEnabled());
    // Taking in the whole book makes picking single contacts pointless, so the switch greys the
    // picker button. The second click further down checks that it comes back.
    ClickId(&page, Page::ID_WHOLE_BOOK);
    EXPECT_TRUE(Control<QCheckBox>(&page, Page::ID_WHOLE_BOOK)->isChecked());
    EXPECT_FALSE(Control(&page, Page::ID_FROM_BOOK)->isEnabled());
    list->setPlainText(u"Boss@Work.example friend@home.example"_qs);
    ASSERT_TRUE(ApplyEnabled(&page, Page::ID_APPLY));
    ClickId(&page, Page::ID_APPLY);
    EXPECT_EQ(Main(u"_Setup_EMAIL_FILTRY_WHITE_LIST"), u"Boss@Work.example friend@home.example"_qs);
    EXPECT_EQ(Main(u"_Setup_EMAIL_FILTRY_WHITE_LIST_AddAB"), u"1"_qs);
    ClickId(&page, Page::ID_WHOLE_BOOK);
    EXPECT_TRUE(Control(&page, Page::ID_FROM_BOOK)->isEnabled());
    DialogTest::SaveScreenshot(&page, QStringLiteral("settings_white_list"));
}

TEST_F(WhiteListPage, TwoPickedContactsAreAppendedAndABookThatWillNotOpenKeepsTheSwitchOff)
{
    // Contacts left by earlier tests would appear in the picker and be selected too, because the
    // loop below takes every row but one.
    QFile::remove(BookFile());
    {
        // The scope releases this wrapper before the page opens the book for itself.
        CWrapper_IMailAddressBook book;
        ASSERT_TRUE(book.AddNewContact(u"ann@x.example"_qs, u"Ann"_qs, 0));
        ASSERT_TRUE(book.AddNewContact(u"bob@y.example"_qs, u"Bob"_qs, 0));
        ASSERT_TRUE(book.AddNewContact(u"cid@z.example"_qs, u"Cid"_qs, 0));
    }
    WriteRegString(u"_Setup_EMAIL_FILTRY_WHITE_LIST", u"boss@work.example"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"_Setup_EMAIL_FILTRY_WHITE_LIST_AddAB", u"0"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    using Page = CSetupEmailFiltryWhiteList;
    {
        Page page;
        page.show();
        DialogTest::WhileModal(
            [&] {
                Open(&page, Page::ID_FROM_BOOK);
                return 0;
            },
            [](QWidget* picker) {
                auto* contacts = picker->findChild<CListCtrlExtra*>(QStringLiteral("1000"));
                ASSERT_NE(contacts, nullptr);
                // A widget gets the keyboard focus only in the active window, and offscreen
                // nothing activates the picker by itself. Both calls are needed, in this order,
                // before the rows are selected.
                QApplication::setActiveWindow(picker);
                contacts->setFocus();
                for (int row = 0; row < contacts->GetItemCount(); ++row) {
                    // Rows are chosen by name, so the test does not depend on how the picker
                    // sorts. Select without Clear adds to the selection, which leaves both Ann and
                    // Bob selected, and Cid shows that an unselected contact stays out.
                    if (contacts->GetItemText(row, 0) != u"Cid"_qs)
                        contacts->selectionModel()->select(contacts->Model()->index(row, 0),
                                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
                }
                picker->findChild<QAbstractButton*>(QStringLiteral("202"))->click();
                picker->findChild<QAbstractButton*>(QStringLiteral("1"))->click();
            });
        // The picked addresses go behind the existing text, separated by spaces, and what the user
        // already had is kept.
        EXPECT_EQ(Control<QPlainTextEdit>(&page, Page::ID_LIST)->toPlainText(),
                  u"boss@work.example ann@x.example bob@y.example"_qs);
        EXPECT_EQ(Main(u"_Setup_EMAIL_FILTRY_WHITE_LIST"), u"boss@work.example"_qs) << "stored only by Apply";
    }

    // A book that cannot be opened: its file's place is taken by a folder.
    QFile::remove(BookFile());
    // The file has to be removed first, since mkpath cannot create a folder where a file of that
    // name exists. With the folder in place the database cannot be opened, whatever rights the
    // test runs with.
    ASSERT_TRUE(QDir().mkpath(BookFile()));
    Page page;
    page.show();
    boxes.AnswerNextBox(IDOK);
    ClickId(&page, Page::ID_WHOLE_BOOK);
    // The click had switched the box on. When the book fails to open the page takes that back, so
    // the picker button stays enabled and the setting does not claim a book that cannot be read.
    EXPECT_FALSE(Control<QCheckBox>(&page, Page::ID_WHOLE_BOOK)->isChecked());
    EXPECT_TRUE(Control(&page, Page::ID_FROM_BOOK)->isEnabled());
    ASSERT_FALSE(boxes.Shown().isEmpty());
    EXPECT_TRUE(boxes.Shown().last().contains(u"Can't init address book!"_qs)) << qPrintable(boxes.Shown().join('\n'));
    // The folder must go, or later tests could not create or open an address book under this path.
    QDir(BookFile()).removeRecursively();
}

// ---- mobile devices -----------------------------------------------------------------

void StoreDevices(const std::vector<std::array<const char*, 3>>& devices)
{
    // The whole key is dropped first. Otherwise a longer list from an earlier test would leave
    // entries with higher indexes behind the new ones.
    DeleteRegKey(HKEY_CURRENT_USER, kDevicesKey);
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, kDevicesKey));
    // Writes up to three values per device, named by index and field: the address of the second
    // device goes to "1_Mobile_device_email".
    for (size_t i = 0; i < devices.size(); ++i) {
        const char* fields[] = {"friendly_name", "email", "max_char"};
        for (int f = 0; f < 3; ++f) {
            // A null field leaves its value out entirely, while "" stores an empty one. The
            // damaged entry in the test below is of the second kind.
            if (devices[i][size_t(f)] != nullptr)
                WriteRegString(Wide(QStringLiteral("%1_Mobile_device_%2").arg(i).arg(QLatin1String(fields[f]))),
                               QString::fromLatin1(devices[i][size_t(f)]), kDevicesKey, HKEY_CURRENT_USER);
        }
    }
}

// Returns everything under the devices key as "name=value" lines, so a comparison also notices
// values that should have been removed. Reading the devices back through ReadStoredMobileDevices
// would not show such leftovers.
QStringList StoredDeviceValues()
{
    CRegistryKey key;
    EXPECT_TRUE(key.Open(HKEY_CURRENT_USER, kDevicesKey, KEY_QUERY_VALUE));
    QStringList values;
    for (DWORD index = 0;; ++index) {
        WCHAR name[256];
        // RegEnumValueW takes the buffer size in this variable and overwrites it with the length
        // of the name, so it must be reset on each round. Otherwise a longer name after a short
        // one would no longer fit and the loop would stop early.
        DWORD nameLength = 256;
        if (RegEnumValueW(key.Handle(), index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // On return the length does not count the terminating zero, so it gives exactly the
        // characters of the name.
        const QString valueName = QString::fromUtf16(name, nameLength);
        values << valueName + u'=' + key.GetString(Wide(valueName));
    }
    // The registry promises no order of enumeration; sorting gives the tests a fixed one to
    // compare with.
    values.sort();
    return values;
}

TEST_F(RulesPages, StoredDevicesSurviveADamagedEntryAndSavingReplacesTheListUpToAThousand)
{
    // Index 1 lacks its address: it is left out, the ones after it stay.
    StoreDevices({{"Anna", "anna@sms.example", "160"}, {"Broken", "", "0"}, {"Carl", "carl@sms.example", "70"}});
    LoadMobileDevices();
    ASSERT_EQ(MobileDeviceNames(), QStringList({"Anna", "Carl"}));
    // Carl was stored at index 2 and moves up to position 1 in memory, because the entry before
    // him was left out.
    EXPECT_EQ(MobileDevices()[1].maxChars, 70);
    ASSERT_TRUE(SaveMobileDevices());
    // Saving numbers the devices anew from 0, which closes the gap: two devices give six values,
    // and nothing of the old index 2 remains.
    EXPECT_EQ(StoredDeviceValues(),
              QStringList({"0_Mobile_device_email=anna@sms.example", "0_Mobile_device_friendly_name=Anna",
                           "0_Mobile_device_max_char=160", "1_Mobile_device_email=carl@sms.example",
                           "1_Mobile_device_friendly_name=Carl", "1_Mobile_device_max_char=70"}));

    MobileDevices().clear();
    // One device more than the limit. Saving still succeeds but stops after index 999, which
    // leaves 3 x 1000 = 3000 values, and "Phone 1000" is dropped. The loop index doubles as the
    // message length.
    for (int i = 0; i < 1001; ++i)
        MobileDevices().push_back({QStringLiteral("Phone %1").arg(i), QStringLiteral("p%1@sms.example").arg(i), i});
    ASSERT_TRUE(SaveMobileDevices());
    EXPECT_EQ(StoredDeviceValues().size(), 3000);
    EXPECT_EQ(ReadStoredMobileDevices().size(), 1000u);
    EXPECT_EQ(ReadStoredMobileDevices().back().friendlyName, QStringLiteral("Phone 999"));
}

TEST_F(RulesPages, ExtraDevicesAreAddedEditedAndDeletedAndSavedAtOnce)
{
    StoreDevices({{"D0", "d0@sms.example", "0"}, {"D1", "d1@sms.example", "0"}, {"D2", "d2@sms.example", "0"},
                  {"D3", "d3@sms.example", "0"}, {"D4", "d4@sms.example", "160"}});
    // The page works on the shared list in memory, so the list has to be loaded from the store
    // before the page is built.
    LoadMobileDevices();
    using Page = CSetupMobileDeviceExtra;
    Page page;
    page.show();
    auto* list = Control<QListWidget>(&page, Page::ID_LIST);
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(list->item(4)->text(), QStringLiteral("D4 [d4@sms.example]"));
    // Add, Edit and Delete write to the store themselves, so the surrounding OK has nothing left
    // to apply.
    EXPECT_FALSE(page.ApplyOnOk());

    // Nothing selected: Edit and Delete change nothing.
    ClickId(&page, Page::ID_DELETE);
    EXPECT_EQ(ReadStoredMobileDevices().size(), 5u);

    // Deleting the last of five leaves indexes 0..3 and nothing of index 4.
    list->setCurrentRow(4);
    ClickId(&page, Page::ID_DELETE);
    EXPECT_EQ(list->count(), 4);
    const QStringList stored = StoredDeviceValues();
    // Four devices with three values each. The search for "4_Mobile" matches anywhere in a name,
    // which is exact enough here because no index has two digits; with fifteen devices it would
    // also hit index 14.
    EXPECT_EQ(stored.size(), 12);
    EXPECT_TRUE(stored.filter(QStringLiteral("4_Mobile")).isEmpty());

    // Add: an address without "@" is refused with its box, an empty name with the beep.
    DialogTest::WhileModal(
        [&] {
            Open(&page, Page::ID_ADD);
            return 0;
        },
        [&](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Add new / edit existing extra mobile device."));
            Control<QLineEdit>(dialog, CSetupAddEditExtraMobileDevice::ID_EMAIL)->setText(u"+48 600 100 200"_qs);
            Control<QLineEdit>(dialog, CSetupAddEditExtraMobileDevice::ID_FRIENDLY_NAME)->setText(u"Eve"_qs);
            // An answer is queued only for the refusals that show a box, the bad address and the
            // missing length. The empty name in between gets none. After each refusal the dialog
            // must stay open with what was typed, so the next field can be corrected in turn.
            boxes.AnswerNextBox(IDOK);
            dialog->findChild<QAbstractButton*>(u"IDOK"_qs)->click();
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(boxes.Shown().last().contains(u"Email address of your mobile device is incorrect"_qs));
            Control<QLineEdit>(dialog, CSetupAddEditExtraMobileDevice::ID_EMAIL)->setText(u"eve@sms.example"_qs);
            Control<QLineEdit>(dialog, CSetupAddEditExtraMobileDevice::ID_FRIENDLY_NAME)->clear();
            dialog->findChild<QAbstractButton*>(u"IDOK"_qs)->click();
            EXPECT_TRUE(dialog->isVisible()) << "no name";
            Control<QLineEdit>(dialog, CSetupAddEditExtraMobileDevice::ID_FRIENDLY_NAME)->setText(u"Eve"_qs);
            Control<QLineEdit>(dialog, CSetupAddEditExtraMobileDevice::ID_MAX_CHARS)->clear();
            boxes.AnswerNextBox(IDOK);
            dialog->findChild<QAbstractButton*>(u"IDOK"_qs)->click();
            EXPECT_TRUE(dialog->isVisible()) << "no length";
            Control<QLineEdit>(dialog, CSetupAddEditExtraMobileDevice::ID_MAX_CHARS)->setText(u"140"_qs);
            DialogTest::SaveScreenshot(dialog, QStringLiteral("settings_extra_device_dialog"));
            // Now all three fields are valid, so this click closes the dialog and ends the modal
            // run. The checks after it read the list and the store, both of which must already
            // hold the new device.
            dialog->findChild<QAbstractButton*>(u"IDOK"_qs)->click();
        });
    ASSERT_EQ(list->count(), 5);
    // A new device goes to the end of the list. Four were left after the deletion, so it takes
    // index 4 again.
    EXPECT_EQ(list->item(4)->text(), QStringLiteral("Eve [eve@sms.example]"));
    ASSERT_EQ(ReadStoredMobileDevices().size(), 5u);
    EXPECT_EQ(ReadStoredMobileDevices()[4].maxChars, 140);

    // Edit the second device.
    list->setCurrentRow(1);
    DialogTest::WhileModal(
        [&] {
            Open(&page, Page::ID_EDIT);
            return 0;
        },
        [&](QWidget* dialog) {
            EXPECT_EQ(Control<QLineEdit>(dialog, CSetupAddEditExtraMobileDevice::ID_FRIENDLY_NAME)->text(), u"D1"_qs);
            Control<QLineEdit>(dialog, CSetupAddEditExtraMobileDevice::ID_FRIENDLY_NAME)->setText(u"Desk"_qs);
            dialog->findChild<QAbstractButton*>(u"IDOK"_qs)->click();
        });
    EXPECT_EQ(ReadStoredMobileDevices()[1].friendlyName, u"Desk"_qs);
    // Checks the list in memory as well as the store: the edited device keeps its place, and its
    // neighbours are unchanged.
    EXPECT_EQ(MobileDeviceNames(), QStringList({"D0", "Desk", "D2", "D3", "Eve"}));
    DialogTest::SaveScreenshot(&page, QStringLiteral("settings_extra_devices"));
}

// Fixture for the page of the default device. It clears the forwarding values before each test, so
// every test starts from the defaults and writes only the values it needs.
class DefaultDevicePage : public RulesPages {
protected:
    void SetUp() override
    {
        // The override replaces the base version, so the base must be called by name. It also has
        // to come first, because clearing needs a prepared store.
        RulesPages::SetUp();
        ClearMain({u"_FORWARD_TO_MOBILE_to", u"_FORWARD_TO_MOBILE_max_message_lenght", u"_FORWARD_TO_MOBILE_from",
                   u"_FORWARD_TO_MOBILE_SMTPserver", u"_FORWARD_TO_MOBILE_SMTPport", u"_FORWARD_TO_MOBILE_SMTPssl",
                   u"_FORWARD_TO_MOBILE_SMTPserver_AUTH", u"_FORWARD_TO_MOBILE_SMTPserver_AUTH_user",
                   u"_FORWARD_TO_MOBILE_SMTPserver_AUTH_password"});
    }

    using Page = CSetupReminderMobileDevice;

    // Opens the authentication sheet and types the login into it.
    static void TypeLogin(Page& page, bool on, const QString& user, const QString& password)
    {
        DialogTest::WhileModal(
            [&] {
                Open(&page, Page::ID_AUTHENTICATION);
                return 0;
            },
            [&](QWidget* sheet) {
                auto* authentication = sheet->findChild<QCheckBox*>(QString::number(CSetupEmailMorePassword::ID_AUTHENTICATION));
                // The parameter gives the wanted state, not a toggle. The box is clicked only when
                // it differs, so calling this again with the same value leaves authentication as
                // it is.
                if (authentication->isChecked() != on)
                    authentication->click();
                sheet->findChild<QLineEdit*>(QString::number(CSetupEmailMorePassword::ID_USER))->setText(user);
                sheet->findChild<QLineEdit*>(QString::number(CSetupEmailMorePassword::ID_PASSWORD))->setText(password);
                sheet->findChild<QAbstractButton*>(QStringLiteral("1"))->click();
            });
        // The page learns of the changed login through posted messages, so they are run before the
        // caller looks at Apply.
        SettingsTest::RunPosted();
    }
};

TEST_F(DefaultDevicePage, ExamplesAreCueTextsAndTheLoginIsStoredProtectedOnly)
{
    Page page;
    page.show();
    auto* server = Control<QLineEdit>(&page, Page::ID_SERVER);
    auto* from = Control<QLineEdit>(&page, Page::ID_FROM);
    // The example host is a placeholder and the text itself is empty. Were it real text, Apply
    // would store the example as the user's server.
    EXPECT_TRUE(server->text().isEmpty());
    EXPECT_FALSE(server->placeholderText().isEmpty());
    EXPECT_TRUE(from->text().isEmpty());
    EXPECT_FALSE(from->placeholderText().isEmpty());
    EXPECT_EQ(Control<QLineEdit>(&page, Page::ID_PORT)->text(), u"25"_qs);
    EXPECT_FALSE(Control<QCheckBox>(&page, Page::ID_TLS)->isChecked());
    EXPECT_FALSE(ApplyEnabled(&page, Page::ID_APPLY));
    DialogTest::SaveScreenshot(&page, QStringLiteral("settings_default_mobile_device"));

    // Only the login typed: it enables Apply, and the example host is not stored with it.
    TypeLogin(page, true, u"me"_qs, u"s3cret-pass"_qs);
    ASSERT_TRUE(ApplyEnabled(&page, Page::ID_APPLY));
    boxes.AnswerNextBox(IDOK); // the empty address
    ClickId(&page, Page::ID_APPLY);
    EXPECT_EQ(Main(u"_FORWARD_TO_MOBILE_SMTPserver"), QString());
    EXPECT_EQ(Main(u"_FORWARD_TO_MOBILE_from"), QString());
    EXPECT_EQ(ReadRegDword(u"_FORWARD_TO_MOBILE_SMTPport", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER), 25u);
    // The missing device address is reported in a box, yet the other values are stored. This
    // differs from a bad port, which stops Apply before anything is written.
    EXPECT_EQ(Main(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH"), u"1"_qs);
    EXPECT_EQ(Main(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH_user"), u"me"_qs);
    const QString stored = Main(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH_password");
    EXPECT_FALSE(stored.contains(u"s3cret"_qs));
    QString password;
    // Not finding the clear text would also be true of a lost password. Decoding the stored value
    // shows that it is the same password in protected form.
    ASSERT_TRUE(UnprotectSecretFromBase64(stored, password));
    EXPECT_EQ(password, u"s3cret-pass"_qs);
    EXPECT_TRUE(boxes.Shown().last().contains(u"Email address of your mobile device is incorrect"_qs));

    // Only the password changed in the sheet: Apply comes on.
    EXPECT_FALSE(ApplyEnabled(&page, Page::ID_APPLY));
    // The switch and the user name are the same as before, so only a comparison that includes the
    // password can turn Apply on.
    TypeLogin(page, true, u"me"_qs, u"other-pass"_qs);
    EXPECT_TRUE(ApplyEnabled(&page, Page::ID_APPLY));
}

TEST_F(DefaultDevicePage, APortThatIsNoNumberIsRefusedAndAnOldPlainPasswordIsProtectedAtApply)
{
    // A password stored in clear text, as it can be found in an existing store. The page has to
    // accept it as it stands, which the check of the sheet's password confirms.
    WriteRegString(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH_password", u"plain-old"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH", u"1"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegDword(u"_FORWARD_TO_MOBILE_SMTPport", 2525, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    Page page;
    page.show();
    EXPECT_EQ(page.m_sheet.m_password.sPassword, u"plain-old"_qs);
    Control<QLineEdit>(&page, Page::ID_TO)->setText(u"phone@sms.example"_qs);
    // The address is valid, so the empty port is the only reason left for Apply to refuse.
    Control<QLineEdit>(&page, Page::ID_PORT)->clear();
    boxes.AnswerNextBox(IDOK);
    ClickId(&page, Page::ID_APPLY);
    EXPECT_TRUE(boxes.Shown().last().contains(u"Please enter a port number from 1 to 65535."_qs));
    EXPECT_EQ(ReadRegDword(u"_FORWARD_TO_MOBILE_SMTPport", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER), 2525u);
    // The address was fine but is not stored either: the port is checked before the first write,
    // so a refused Apply leaves no half-changed settings. The old port 2525 is still there for the
    // same reason.
    EXPECT_EQ(Main(u"_FORWARD_TO_MOBILE_to"), u"<none>"_qs) << "nothing stored";
    // Nothing was saved, so the changes are still pending and the user can correct the port and
    // press Apply again.
    EXPECT_TRUE(ApplyEnabled(&page, Page::ID_APPLY));

    Control<QLineEdit>(&page, Page::ID_PORT)->setText(u"587"_qs);
    Control<QCheckBox>(&page, Page::ID_TLS)->click();
    ClickId(&page, Page::ID_APPLY);
    EXPECT_EQ(ReadRegDword(u"_FORWARD_TO_MOBILE_SMTPport", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER), 587u);
    EXPECT_EQ(ReadRegDword(u"_FORWARD_TO_MOBILE_SMTPssl", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER), 1u);
    EXPECT_EQ(Main(u"_FORWARD_TO_MOBILE_to"), u"phone@sms.example"_qs);
    QString password;
    // The user never opened the login sheet, but Apply writes the password again in protected
    // form. Unprotecting the plain text would have failed here, so this shows that the stored
    // value was replaced.
    ASSERT_TRUE(UnprotectSecretFromBase64(Main(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH_password"), password));
    EXPECT_EQ(password, u"plain-old"_qs);
}

TEST_F(RulesPages, RelayModeGreysTheSubjectFieldsAndEveryValueIsStoredInverted)
{
    // Without these values relaying is on, because the store keeps the opposite, "don't use
    // relay", and an absent value counts as no.
    ClearMain({u"_SETUP_FILTERS_FORWARDING_DONT_USE_RELAY", u"_SETUP_FILTERS_FORWARDING_SUBJECT_OF_MESSAGE",
               u"_SETUP_FILTERS_FORWARDING_PARSE_BODY", u"_SETUP_FILTERS_FORWARDING_KEEP_SHORT"});
    using Page = CSetupFiltryForwarding;
    Page page;
    page.show();
    EXPECT_TRUE(Control<QCheckBox>(&page, Page::ID_RELAY)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(&page, Page::ID_SUBJECT)->text(), u"CV mail."_qs);
    for (int id : {Page::ID_SUBJECT, Page::ID_INCLUDE_SUBJECT, Page::ID_INCLUDE_FROM, Page::ID_OPENING_TAG,
                   Page::ID_CLOSING_TAG})
        EXPECT_FALSE(Control(&page, id)->isEnabled()) << id;
    EXPECT_TRUE(Control(&page, Page::ID_INCLUDE_DATE)->isEnabled());
    DialogTest::SaveScreenshot(&page, QStringLiteral("settings_forwarding"));

    // Relaying is turned off and body parsing on. The test changes both before it looks, so it
    // shows that the five fields are available together, not which switch frees which field.
    ClickId(&page, Page::ID_RELAY);
    ClickId(&page, Page::ID_PARSE_BODY);
    for (int id : {Page::ID_SUBJECT, Page::ID_INCLUDE_SUBJECT, Page::ID_INCLUDE_FROM, Page::ID_OPENING_TAG,
                   Page::ID_CLOSING_TAG})
        EXPECT_TRUE(Control(&page, id)->isEnabled()) << id;
    Control<QLineEdit>(&page, Page::ID_OPENING_TAG)->setText(u"<sig>"_qs);
    Control<QLineEdit>(&page, Page::ID_CLOSING_TAG)->setText(u"</sig>"_qs);
    Control<QLineEdit>(&page, Page::ID_SUBJECT)->setText(u"From my mail"_qs);
    ClickId(&page, Page::ID_INCLUDE_DATE);
    ClickId(&page, Page::ID_KEEP_SHORT);
    ClickId(&page, Page::ID_SHOW_ERRORS);
    ASSERT_TRUE(ApplyEnabled(&page, Page::ID_APPLY));
    ClickId(&page, Page::ID_APPLY);
    // Values whose names say DONT hold the opposite of the box: relaying was switched off, so "1"
    // is stored, while the untouched subject box is still on and gives "0". KEEP_SHORT and
    // PARSE_BODY are stored as they are shown.
    EXPECT_EQ(Main(u"_SETUP_FILTERS_FORWARDING_DONT_USE_RELAY"), u"1"_qs);
    EXPECT_EQ(Main(u"_SETUP_FILTERS_FORWARDING_DONT_INCLUDE_DATE"), u"1"_qs);
    EXPECT_EQ(Main(u"_SETUP_FILTERS_FORWARDING_DONT_INCLUDE_SUBJECT"), u"0"_qs);
    EXPECT_EQ(Main(u"_SETUP_FILTERS_FORWARDING_KEEP_SHORT"), u"1"_qs);
    EXPECT_EQ(Main(u"_SETUP_FILTERS_FORWARDING_PARSE_BODY"), u"1"_qs);
    EXPECT_EQ(Main(u"_SETUP_FILTERS_FORWARDING_PARSE_BODY_TAG1"), u"<sig>"_qs);
    EXPECT_EQ(Main(u"_SETUP_FILTERS_FORWARDING_SUBJECT_OF_MESSAGE"), u"From my mail"_qs);
    // The same inversion under the confirmations key: showing errors was switched off and gives
    // "1", while the untouched question about cancelling gives "0".
    EXPECT_EQ(Confirmation(u"_Setup_mobile_DONOT_ShowErrors"), u"1"_qs);
    EXPECT_EQ(Confirmation(u"DONT_SHOW_reminders_forwarding_ask_if_cancel"), u"0"_qs);
}

TEST_F(RulesPages, ForwardedTextFollowsTheRelayOptions)
{
    struct Case {
        const char* name;
        // The rows below fill these by position, so the order must match theirs: relay, date,
        // subject, sender, short form, removal of blanks, parsing of tags.
        BOOL relay, date, subject, from, brief, spaces, parse;
        QString body;
        QString wantSubject;
        QString wantText;
    };
    // Holds a double blank, three line breaks, one closed pair of tags and one opening tag without
    // its end, so a single text covers both clean-up options.
    const QString body = u"Hello  there.\n\n\nBye <x>secret</x>now<x>unclosed"_qs;
    // With relaying on, the mail keeps its own subject and only the date is put in the text, even
    // if sender and subject are asked for. In the "tags and blanks" row "<x>secret</x>" is cut
    // out, the double blank becomes one, three line breaks become one, and the unclosed "<x>"
    // stays with the text behind it.
    const Case cases[] = {
        {"relay keeps the subject", TRUE, TRUE, TRUE, TRUE, FALSE, FALSE, FALSE, u"Hi"_qs, u"Original"_qs,
         u"Date and time: Mon, 1 Jan 2024\n\nHi"_qs},
        {"no relay names the fields", FALSE, TRUE, TRUE, TRUE, FALSE, FALSE, FALSE, u"Hi"_qs, u"CV mail."_qs,
         u"Date and time: Mon, 1 Jan 2024\nFrom: Carol\nSubject: Original\n\nHi"_qs},
        {"kept short", FALSE, TRUE, FALSE, TRUE, TRUE, FALSE, FALSE, u"Hi"_qs, u"CV mail."_qs,
         u"Mon, 1 Jan 2024\nCarol\n\nHi"_qs},
        {"no fields at all", FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, u"Hi"_qs, u"CV mail."_qs, u"Hi"_qs},
        {"tags and blanks", TRUE, FALSE, TRUE, TRUE, FALSE, TRUE, TRUE, body, u"Original"_qs,
         u"Hello there.\nBye now<x>unclosed"_qs},
        {"tags kept when off", TRUE, FALSE, TRUE, TRUE, FALSE, FALSE, FALSE, body, u"Original"_qs, body},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForwardingRelayOptions options;
        options.relay = c.relay;
        options.includeDate = c.date;
        options.includeSubject = c.subject;
        options.includeFrom = c.from;
        options.keepShort = c.brief;
        options.removeSpaces = c.spaces;
        options.parseBody = c.parse;
        // The tags are set in every case, so the last row shows that parseBody alone decides
        // whether they are acted on.
        options.openingTag = u"<x>"_qs;
        options.closingTag = u"</x>"_qs;
        options.subject = u"CV mail."_qs;
        EXPECT_EQ(options.Subject(u"Original"_qs), c.wantSubject);
        EXPECT_EQ(options.Text(u"Carol"_qs, u"Original"_qs, u"Mon, 1 Jan 2024"_qs, c.body), c.wantText);
    }
}

// ---- automatic replies --------------------------------------------------------------

struct AccountRow {
    const char* name;
    bool enabled;
    // False leaves the account without an SMTP server, so no reply could be sent from it.
    bool smtp;
    bool answered;
};

void SaveAccounts(const std::vector<AccountRow>& rows)
{
    // Going from the last account to the first keeps the indexes still to be visited valid,
    // whatever deletion does to the ones behind them.
    for (int account = TheAccountList().GetCount() - 1; account >= 0; --account)
        EmailAccountSettings().DeleteAccountSettings(account);
    for (size_t i = 0; i < rows.size(); ++i) {
        EmailAccountSettings settings;
        settings.sShortName = QString::fromLatin1(rows[i].name);
        settings.sEmail = QStringLiteral("a%1@example.org").arg(i);
        settings.sPOP3server = QStringLiteral("127.0.0.1");
        settings.sLogin = QStringLiteral("a%1").arg(i);
        settings.iCoIleSekund = 3600;
        settings.bEnable = rows[i].enabled;
        settings.sSMTPserver = rows[i].smtp ? QStringLiteral("127.0.0.1") : QString();
        ASSERT_TRUE(settings.SaveAccountSettings(int(i)));
        // Written by itself after the account is saved, so the test sets the starting value of
        // this flag directly.
        WriteRegString(Wide(EmailAccountSettings::ValueName(int(i), "bEnableAutoResponder")),
                       rows[i].answered ? u"1"_qs : u"0"_qs, EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
    }
    // The shared account list still describes the old accounts until it is reloaded. The count
    // also confirms that nothing from before was left over.
    ASSERT_EQ(TheAccountList().Reload(), int(rows.size()));
}

// File in the temporary folder that records which senders have been answered. Deleting it makes
// the responder forget them.
QString EmailsLog()
{
    return QDir(QString::fromUtf16(GetTempFilesFolder())).filePath(QStringLiteral("auto_responder_emails.log"));
}

void FillLists(int count)
{
    EMAILDATA& data = TheEmailData();
    // The lists are shared data guarded by this lock, which is held for the whole loop so that
    // they change as one step.
    std::lock_guard lock(data.Lock());
    // Two blank mails are enough: a size of 2 later means untouched and 0 means emptied.
    for (int i = 0; i < count; ++i)
        data.lists[size_t(i)] = std::vector<MAILDETAILS>(2);
}

// Copies only the sizes while holding the lock, so the comparison in the test runs after it is
// released.
std::vector<size_t> ListSizes(int count)
{
    EMAILDATA& data = TheEmailData();
    std::lock_guard lock(data.Lock());
    std::vector<size_t> sizes;
    for (int i = 0; i < count; ++i)
        sizes.push_back(data.lists[size_t(i)].size());
    return sizes;
}

TEST_F(RulesPages, AutoResponderListsAnswerableAccountsAndSwitchingOffForgetsOnlyTheirLists)
{
    // The names are chosen to confuse a lookup by name: "Work" and "work" differ only in case, and
    // "Workshop" begins with the same letters. "Off" is disabled and "NoSmtp" cannot send, so list
    // rows 0, 1 and 2 stand for accounts 0, 1 and 4.
    SaveAccounts({{"Work", true, true, true},
                  {"work", true, true, false},
                  {"Off", false, true, true},
                  {"NoSmtp", true, false, true},
                  {"Workshop", true, true, true}});
    WriteRegString(u"_AUTO_RESPONDER_ENABLED", u"1"_qs, EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"AutoResponserMessage", u"Away until Monday."_qs, EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
    FillLists(5);
    using Page = CSetupEmailAutoResponder;
    Page page;
    page.show();
    auto* list = Control<QListWidget>(&page, Page::ID_ACCOUNTS);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), u"Work"_qs);
    EXPECT_EQ(list->item(1)->text(), u"work"_qs);
    EXPECT_EQ(list->item(2)->text(), u"Workshop"_qs);
    // One digit per listed row, 1 for selected: Work and Workshop are answered, work is not. This
    // text lets the page notice a changed selection.
    EXPECT_EQ(page.GetExtraState(), u"101"_qs);
    EXPECT_EQ(Control<QPlainTextEdit>(&page, Page::ID_MESSAGE)->toPlainText(), u"Away until Monday."_qs);
    DialogTest::SaveScreenshot(&page, QStringLiteral("settings_auto_responder"));

    // Every Apply forgets the answered senders, even with nothing else changed.
    QFile(EmailsLog()).open(QIODevice::WriteOnly);
    // Row 1 is account 1 and is switched on; row 2 is account 4 and is switched off. Using the row
    // as the account index would change account 2 instead.
    list->item(1)->setSelected(true);
    list->item(2)->setSelected(false);
    ASSERT_TRUE(ApplyEnabled(&page, Page::ID_APPLY));
    ClickId(&page, Page::ID_APPLY);
    EXPECT_FALSE(QFile::exists(EmailsLog()));
    // Accounts 2 and 3 were stored as answered but are not listed, and Apply resets them to "0".
    // Only accounts that are listed and selected end up with "1".
    const QStringList expected = {"1", "1", "0", "0", "0"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Accounts(EmailAccountSettings::ValueName(i, "bEnableAutoResponder")), expected[i]) << i;
    // Account 4 was just deselected, yet its list stays full: while the responder as a whole is
    // on, a changed selection empties nothing.
    EXPECT_EQ(ListSizes(5), (std::vector<size_t>{2, 2, 2, 2, 2})) << "switching on empties nothing";

    // Switching off empties the lists of the accounts answered until now.
    ClickId(&page, Page::ID_ENABLE);
    EXPECT_FALSE(list->isEnabled());
    ClickId(&page, Page::ID_APPLY);
    // Only accounts 0 and 1 were selected when the responder was switched off. Account 4 had been
    // deselected by the Apply before, so its list is left alone like those of 2 and 3.
    EXPECT_EQ(ListSizes(5), (std::vector<size_t>{0, 0, 2, 2, 2}));
    EXPECT_EQ(Accounts(u"_AUTO_RESPONDER_ENABLED"_qs), u"0"_qs);
    EXPECT_EQ(list->item(0)->isSelected(), true) << "the selections stay while the list is grey";
    // Switching the responder off does not clear the flags of the accounts, so switching it on
    // again brings back the same choice.
    EXPECT_EQ(Accounts(EmailAccountSettings::ValueName(0, "bEnableAutoResponder")), u"1"_qs);

    boxes.AnswerNextBox(IDOK);
    ClickId(&page, Page::ID_MORE_INFO);
    EXPECT_TRUE(boxes.Shown().last().contains(u"make sure that background checking"_qs));
}

TEST_F(RulesPages, AutoResponderExtrasKeepALongIgnoreListWholeAndStoreTheSwitchesInverted)
{
    // One entry has 22 characters, so 230 of them make 5,060. A read or write through a fixed
    // buffer would cut the list short.
    const QString ignore = QString(u"someone@list.example; "_qs).repeated(230); // about 5,000 characters
    WriteRegString(u"AUTO_RESPONDER_IGONORE_LIST", ignore, EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
    // All three are stored as "0", but the first two have the opposite sense of their boxes. So
    // one reply per sender and slower checks appear checked, while downloading bodies, stored as
    // shown, does not.
    for (const char16_t* name : {u"AUTO_RESPONDER_send_mul_resp_to_one_sender",
                                 u"AUTO_RESPONDER_DONT_DECREASE_FREQUENCY_OF_MAIL_CHECK",
                                 u"AUTO_RESPONDER_DOWNLOAD_BODY_OF_MESSAGES"})
        WriteRegString(name, u"0"_qs, EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
    // Other tests store values here, among them the one for showing errors. With the key gone, all
    // three boxes kept under it must appear checked.
    DeleteRegKey(HKEY_CURRENT_USER, CMessageBox::CONFIRMATIONS_KEY);
    using Page = CSetupEmailAutoResponderMore;
    {
        Page page;
        page.show();
        EXPECT_EQ(Control<QPlainTextEdit>(&page, Page::ID_IGNORE_LIST)->toPlainText(), ignore);
        for (int id : {Page::ID_ONE_PER_SENDER, Page::ID_SLOWER_CHECKS, Page::ID_ASK_FIRST, Page::ID_REPORT_SUCCESS,
                       Page::ID_SHOW_ERRORS})
            EXPECT_TRUE(Control<QCheckBox>(&page, id)->isChecked()) << id;
        EXPECT_FALSE(Control<QCheckBox>(&page, Page::ID_DOWNLOAD_BODIES)->isChecked());
        EXPECT_FALSE(ApplyEnabled(&page, Page::ID_APPLY));
        ClickId(&page, Page::ID_ONE_PER_SENDER);
        ClickId(&page, Page::ID_DOWNLOAD_BODIES);
        ClickId(&page, Page::ID_ASK_FIRST);
        ASSERT_TRUE(ApplyEnabled(&page, Page::ID_APPLY));
        ClickId(&page, Page::ID_APPLY);
        DialogTest::SaveScreenshot(&page, QStringLiteral("settings_auto_responder_more"));
    }
    EXPECT_EQ(Accounts(u"AUTO_RESPONDER_IGONORE_LIST"_qs), ignore);
    // One reply per sender was switched off, which is stored as allowing several. The frequency
    // value below keeps its "0", since that box was not clicked.
    EXPECT_EQ(Accounts(u"AUTO_RESPONDER_send_mul_resp_to_one_sender"_qs), u"1"_qs);
    EXPECT_EQ(Accounts(u"AUTO_RESPONDER_DONT_DECREASE_FREQUENCY_OF_MAIL_CHECK"_qs), u"0"_qs);
    EXPECT_EQ(Accounts(u"AUTO_RESPONDER_DOWNLOAD_BODY_OF_MESSAGES"_qs), u"1"_qs);
    EXPECT_EQ(Confirmation(u"DONT_SHOW_auto_response_ask_if_cancel"), u"1"_qs);
    // This box and the next were not touched and had no value, because the key was deleted. Apply
    // writes them all the same, as "0" for a box that is checked.
    EXPECT_EQ(Confirmation(u"DONT_SHOW_auto_response_succes_message"), u"0"_qs);
    EXPECT_EQ(Confirmation(u"_Setup_mobile_DONOT_ShowErrors"), u"0"_qs);
    // The first page is already destroyed, so this one can only show what was read back from the
    // store.
    Page again;
    again.show();
    EXPECT_EQ(Control<QPlainTextEdit>(&again, Page::ID_IGNORE_LIST)->toPlainText(), ignore) << "read whole again";
}
} // namespace
