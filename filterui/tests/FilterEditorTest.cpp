// The filter editor and its detail dialogs as a person uses them: radio buttons, the
// device and rating choices, the remembered choices of the last new filter, the questions
// it asks, the limits of the forwarding details, the time limits and the preview file.
#include "filterui/CAddNewFilter.h"
#include "filterui/CAddNewFilterMore.h"
#include "filterui/CFilterAutoResponseDialog.h"
#include "filterui/CFilterTimeLimit.h"
#include "filterui/FilterPreview.h"
#include "filterui/tests/FilterDialogsFixture.h"
#include "foundation/RegistryAccess.h"
#include "foundation/Utilities.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "testsupport/DialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>

using FilterDialogs::Control;
using FilterDialogs::PressOk;

namespace {
// Reads one value of the main key as text. Codes are stored as text too, so the tests convert them
// with toInt() before comparing.
QString Main(const char16_t* name)
{
    return GetRegString(name, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// Looks the control up as a QAbstractButton, so the same helper serves radio buttons and check
// boxes. A click on a ticked check box unticks it, so the result depends on the state before. The
// id must belong to a button of this dialog.
void Click(QWidget* dialog, const char* id)
{
    Control<QAbstractButton>(dialog, QString::fromLatin1(id))->click();
}

bool Checked(QWidget* dialog, const char* id)
{
    return Control<QAbstractButton>(dialog, QString::fromLatin1(id))->isChecked();
}

// The editor takes its mode and its rule from these two globals, so the tests call this before
// they build a CAddNewFilter. The empty filter keeps the values of one case out of the next.
void StartNewFilter()
{
    g_bNewFilter = TRUE;
    g_editFilter = CSpamFilter();
}

// Gives the tests two mobile devices, no remembered choices and mail filtering switched on, so
// that a test has to set up just what differs from that.
class FilterEditorTest : public FilterDialogsTest {
protected:
    void SetUp() override
    {
        FilterDialogsTest::SetUp();
        FilterDialogs::SetMobileDevices({QStringLiteral("Pager"), QStringLiteral("Watch")});
        // Pressing OK in the editor writes these values, so without blanking them the choices of
        // one test would become the starting choices of the next.
        for (const char16_t* name : {u"_Add_new_filter_last_ACTION", u"_Add_new_filter_last_MATCH",
                                     u"_Add_new_filter_last_CASE", u"_Add_new_filter_last_RATING",
                                     u"_Add_new_filter_last_DEVICE"})
            WriteRegString(name, QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        // With filtering off, OK would ask whether to switch it on, and tests that queue no answer
        // for that box would meet it unprepared.
        WriteRegString(u"_Setup_Email_Filters_bEnable", QStringLiteral("1"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }
};
} // namespace

// Runs one fresh editor per case: the ids of an action button and a match button go in, and the
// codes are then checked in two places, the filter that StoreResultsTo fills and the remembered
// values in the registry.
TEST_F(FilterEditorTest, ChoicesBecomeCodesAndAreRemembered)
{
    struct Case {
        const char* action;
        const char* match;
        bool caseSensitive;
        int device; // index in the device list, -1: left alone
        int wantAction;
        int wantMatch;
        const char* wantDevice;
    };
    // The device list starts with "Default", followed by the stored devices, so index 2 is "Watch"
    // and index 0 gives an empty device name. Buttons and codes do not run in the same order:
    // match 1021 is code 5 and 1020 is code 4.
    const Case cases[] = {
        {"1015", "1066", false, -1, 1, 1, ""},   {"1016", "1018", true, -1, 2, 2, ""},
        {"1017", "1019", false, 2, 3, 3, "Watch"}, {"1017", "1021", false, 0, 3, 5, ""},
        {"1022", "1020", true, -1, 4, 4, ""},    {"1024", "1023", false, -1, 5, 6, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action + std::string("/") + c.match);
        StartNewFilter();
        CAddNewFilter editor;
        editor.show();
        Control<QLineEdit>(&editor, QStringLiteral("1009"))->setText(QStringLiteral("lottery win"));
        Click(&editor, c.action);
        // The box opens inside the click, so its answer has to be queued beforehand.
        if (std::string(c.match) == "1020" || std::string(c.match) == "1023")
            boxes.AnswerNextBox(IDOK); // the body boxes inform only
        Click(&editor, c.match);
        Control<QCheckBox>(&editor, QStringLiteral("1068"))->setChecked(c.caseSensitive);
        if (c.device >= 0)
            Control<QComboBox>(&editor, QStringLiteral("1316"))->setCurrentIndex(c.device);
        PressOk(&editor);
        ASSERT_EQ(editor.result(), IDOK);
        CSpamFilter stored;
        editor.StoreResultsTo(stored);
        EXPECT_EQ(stored.nAction, c.wantAction);
        EXPECT_EQ(stored.nMatch, c.wantMatch);
        EXPECT_EQ(stored.bCaseSensitive, c.caseSensitive ? 1 : 0);
        EXPECT_EQ(stored.sMobileDevice, QString::fromLatin1(c.wantDevice));
        EXPECT_EQ(stored.sText, QStringLiteral("lottery win"));
        EXPECT_EQ(Main(u"_Add_new_filter_last_ACTION").toInt(), c.wantAction);
        EXPECT_EQ(Main(u"_Add_new_filter_last_MATCH").toInt(), c.wantMatch);
        EXPECT_EQ(Main(u"_Add_new_filter_last_CASE"), c.caseSensitive ? u"1"_qs : u"0"_qs);
    }
    // The third case remembers "Watch", the fourth picks entry 0 and the last two leave the list
    // alone. The registry therefore ends with the text of the entry, "Default", although the
    // filter itself stores an empty name for it.
    EXPECT_EQ(Main(u"_Add_new_filter_last_DEVICE"), QStringLiteral("Default"));
}

TEST_F(FilterEditorTest, NewFilterStartsFromTheLastChoicesAndOffersThePresets)
{
    // Action 2 and match 2 are the codes of buttons 1016 and 1018, as in the table of the test
    // above.
    WriteRegString(u"_Add_new_filter_last_ACTION", QStringLiteral("2"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"_Add_new_filter_last_MATCH", QStringLiteral("2"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"_Add_new_filter_last_RATING", QStringLiteral("-40"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    StartNewFilter();
    // The working rule starts with the sender as its text, so the subject expected further down
    // can appear only if the remembered match type replaces it.
    g_editFilter.sText = QStringLiteral("Ann <ann@example.org>");
    CAddNewFilter editor;
    editor.sPresetFrom = QStringLiteral("Ann <ann@example.org>");
    editor.sPresetSubject = QStringLiteral("Quarterly figures");
    editor.show();
    DialogTest::SaveScreenshot(&editor, QStringLiteral("filter_editor"));
    EXPECT_TRUE(Checked(&editor, "1016"));
    EXPECT_TRUE(Checked(&editor, "1018"));
    QLineEdit* text = Control<QLineEdit>(&editor, QStringLiteral("1009"));
    EXPECT_EQ(text->text(), QStringLiteral("Quarterly figures"));
    EXPECT_EQ(Control<QComboBox>(&editor, QStringLiteral("1420"))->currentText(), QStringLiteral("-40"));
    // The remembered rating is filled in even though the remembered action leaves the rating list
    // disabled.
    EXPECT_FALSE(Control<QComboBox>(&editor, QStringLiteral("1420"))->isEnabled());

    // The text still equals a preset here, so changing the match type swaps it for the preset that
    // belongs to the new type.
    Click(&editor, "1066");
    EXPECT_EQ(text->text(), QStringLiteral("Ann <ann@example.org>"));
    // Once the user has typed something else, a change of match type has to leave it alone;
    // otherwise the click on 1018 would overwrite it with the subject.
    text->setText(QStringLiteral("ann@example"));
    Click(&editor, "1018");
    EXPECT_EQ(text->text(), QStringLiteral("ann@example"));
    // OK follows the text: with an empty field it is disabled, so a filter without text cannot be
    // confirmed.
    text->clear();
    EXPECT_FALSE(Control<QPushButton>(&editor, QStringLiteral("IDOK"))->isEnabled());
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// Pins the length at which the question stops: five characters ask, six do not. After No the
// editor stays open with the text, after Yes it closes.
TEST_F(FilterEditorTest, ShortStringsAskFirstAndNoStaysInTheEditor)
{
    struct Case {
        const char* text;
        bool asks;
        int answer;
        bool closes;
    };
    for (const Case& c : {Case{"12345", true, IDNO, false}, Case{"12345", true, IDYES, true},
                          Case{"123456", false, 0, true}}) {
        SCOPED_TRACE(c.text);
        StartNewFilter();
        // A presenter for each case makes Shown() and Unscripted() count the boxes of that case
        // alone.
        ScriptedDialogPresenter local;
        DialogService::SetPresenter(&local);
        CAddNewFilter editor;
        editor.show();
        Control<QLineEdit>(&editor, QStringLiteral("1009"))->setText(QString::fromLatin1(c.text));
        if (c.asks)
            local.AnswerNextBox(c.answer);
        PressOk(&editor);
        EXPECT_EQ(local.Shown().size(), c.asks ? 1 : 0);
        EXPECT_EQ(editor.isVisible(), !c.closes);
        // Catches a box that opened with no answer queued for it.
        EXPECT_EQ(local.Unscripted(), 0);
        // The fixture's presenter goes back in before the local one leaves scope, so the service
        // is not left with a pointer to a destroyed object.
        DialogService::SetPresenter(&boxes);
    }
}

// Clicks through both body matches, then moves to a third match type that brings no box, and
// presses OK while filtering is off. That makes three boxes: two notes about the body and the
// question about switching filters on.
TEST_F(FilterEditorTest, BodyMatchesInformWithTheirDontShowValueAndOkOffersToSwitchFilteringOn)
{
    WriteRegString(u"_Setup_Email_Filters_bEnable", QStringLiteral("0"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    StartNewFilter();
    CAddNewFilter editor;
    editor.show();
    Control<QLineEdit>(&editor, QStringLiteral("1009"))->setText(QStringLiteral("unsubscribe"));
    boxes.AnswerNextBox(IDOK);
    Click(&editor, "1020");
    boxes.AnswerNextBox(IDOK);
    Click(&editor, "1023");
    Click(&editor, "1021");
    boxes.AnswerNextBox(IDYES);
    PressOk(&editor);
    const QStringList shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].endsWith(u"dontshow=" CALVORO_MAIN_KEY u"\\Confirmations\\DONT_SHOW_filters_info_about_body"_qs))
        << qPrintable(shown[0]);
    // Both body matches give the same note under the same "don't show" value, so a user who turns
    // it off for one has turned it off for the other as well.
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_TRUE(shown[2].contains(QStringLiteral("switch mail filters on"))) << qPrintable(shown[2]);
    // Answering Yes writes the setting at once, as part of OK.
    EXPECT_EQ(Main(u"_Setup_Email_Filters_bEnable"), QStringLiteral("1"));
}

TEST_F(FilterEditorTest, AForwardToADeletedDeviceWarnsAndKeepsTheDefault)
{
    // FALSE makes the editor open an existing rule, so it shows the values of g_editFilter and not
    // the choices remembered from the last new filter.
    g_bNewFilter = FALSE;
    g_editFilter = CSpamFilter();
    g_editFilter.sText = QStringLiteral("server down");
    g_editFilter.nAction = CSpamFilter::ActionForward;
    // The fixture stores only "Pager" and "Watch", so this name is not found in the list.
    g_editFilter.sMobileDevice = QStringLiteral("Old phone");
    // The warning comes while the editor is being opened, so its answer is queued before the
    // editor is even built.
    boxes.AnswerNextBox(IDOK);
    CAddNewFilter editor;
    editor.show();
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Shown()[0].contains(QStringLiteral("\"Old phone\""))) << qPrintable(boxes.Shown()[0]);
    EXPECT_TRUE(boxes.Shown()[0].startsWith(QStringLiteral("box|WARNING!|")));
    EXPECT_EQ(Control<QComboBox>(&editor, QStringLiteral("1316"))->currentText(), QStringLiteral("Default"));
    EXPECT_TRUE(Checked(&editor, "1017"));
    PressOk(&editor);
    CSpamFilter stored;
    editor.StoreResultsTo(stored);
    // Pressing OK replaces the missing device for good: the stored name is empty, which stands for
    // the default entry, and "Old phone" is gone from the rule.
    EXPECT_TRUE(stored.sMobileDevice.isEmpty());
}

TEST_F(FilterEditorTest, ARatingThatIsNotANumberIsZero)
{
    g_bNewFilter = FALSE;
    g_editFilter = CSpamFilter();
    g_editFilter.sText = QStringLiteral("newsletter");
    g_editFilter.nAction = CSpamFilter::ActionRating;
    g_editFilter.nRatingChange = 80;
    CAddNewFilter editor;
    editor.show();
    QComboBox* rating = Control<QComboBox>(&editor, QStringLiteral("1420"));
    EXPECT_EQ(rating->currentText(), QStringLiteral("80"));
    // The rating list can be edited by hand, so its text need not be one of the entries or even a
    // number.
    rating->setEditText(QStringLiteral("lots"));
    PressOk(&editor);
    EXPECT_EQ(editor.nRatingResult, 0);
    // The registry keeps the text exactly as typed, while the result is the converted number, here
    // 0. It is written for an edited rule too, not just for a new one.
    EXPECT_EQ(Main(u"_Add_new_filter_last_RATING"), QStringLiteral("lots"));
}

TEST_F(FilterEditorTest, HeaderPreviewShowsThePresetInTheFileViewer)
{
    StartNewFilter();
    CAddNewFilter editor;
    // The header carries both an encoded word and a tag, so a viewer or writer that interpreted
    // markup would lose the tag that is looked for at the end.
    editor.sPresetHeader = QStringLiteral("Subject: =?utf-8?B?0J/RgNC40LLQtdGC?=\r\nX-Note: <b>not markup</b>\r\n");
    editor.show();
    // Only the header is preset, so the second preview button has nothing to show and stays
    // disabled.
    EXPECT_FALSE(Control<QPushButton>(&editor, QStringLiteral("1301"))->isEnabled());
    QString caption;
    // The click does not return until the viewer closes. WhileModal therefore takes two functions:
    // the first opens the viewer and waits, the second works on it meanwhile and must close it, or
    // the test would hang.
    DialogTest::WhileModal(
        [&] {
            Control<QPushButton>(&editor, QStringLiteral("1300"))->click();
            return 0;
        },
        [&](QWidget* viewer) {
            caption = viewer->objectName() + u'|' + viewer->windowTitle();
            viewer->close();
        });
    EXPECT_EQ(caption, QStringLiteral("CPluginInfoView|INFO"));
    // Writes the file again from the same header and checks the bytes, since the viewer itself is
    // checked just by its name and title.
    QFile file(WritePreviewFile(editor.sPresetHeader));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<b>not markup</b>"));
}

// Tries the limits from both sides: 1 to 50 for field 1009, at least 5 for field 1276 and at most
// 9999 for field 1275. A refused value has to leave the dialog open with one range message.
TEST(ForwardingDetails, LimitsOfPartsAndExcerptLengthsGiveTheRangeMessage)
{
    FilterDialogs::Prepare();
    struct Case {
        const char* field;
        int value;
        bool accepted;
    };
    const Case cases[] = {{"1009", 0, false},    {"1009", 1, true},     {"1009", 50, true},
                          {"1009", 51, false},   {"1276", 4, false},    {"1276", 5, true},
                          {"1275", 9999, true},  {"1275", 10000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + std::to_string(c.value));
        ScriptedDialogPresenter boxes;
        DialogService::SetPresenter(&boxes);
        CAddNewFilterMore more;
        // A valid number of parts to start from, so that in the cases for the other two fields
        // nothing but the tested value can be out of range.
        more.nMaxParts = 5;
        more.show();
        // The field has to take 51 or 10000 unchanged, as RangeCheckedSpinBox does. If it clamped
        // them, OK would accept the clamped value and the case would fail.
        Control<QSpinBox>(&more, QString::fromLatin1(c.field))->setValue(c.value);
        // Queued for accepted values as well, where no box opens and the answer stays unused.
        boxes.AnswerNextBox(IDOK);
        PressOk(&more);
        EXPECT_EQ(more.isVisible(), !c.accepted);
        if (!c.accepted) {
            ASSERT_EQ(boxes.Shown().size(), 1);
            EXPECT_TRUE(boxes.Shown()[0].contains(QStringLiteral("Please enter an integer between")));
        } else {
            EXPECT_TRUE(boxes.Shown().isEmpty());
        }
        DialogService::SetPresenter(nullptr);
    }
}

TEST(ForwardingDetails, ZeroExcerptsStartAtAHundredSplitInformsAndGeneralRulesHaveNoExcerpts)
{
    FilterDialogs::Prepare();
    ScriptedDialogPresenter boxes;
    DialogService::SetPresenter(&boxes);
    CAddNewFilterMore more;
    more.nMaxParts = 3;
    // General rule mode outranks the excerpt flag set on the next line: the box is shown unticked
    // and disabled although the flag is TRUE.
    more.SetGeneralRuleMode(true);
    more.bForwardExcerpt = TRUE;
    more.show();
    DialogTest::SaveScreenshot(&more, QStringLiteral("filter_forwarding_details"));
    // The excerpt length was left unset, and the field shows 100 in its place.
    EXPECT_EQ(Control<QSpinBox>(&more, QStringLiteral("1275"))->value(), 100);
    QCheckBox* excerpt = Control<QCheckBox>(&more, QStringLiteral("1274"));
    EXPECT_FALSE(excerpt->isChecked());
    EXPECT_FALSE(excerpt->isEnabled());
    // The number of parts can be changed only while splitting, box 1258, is ticked.
    EXPECT_FALSE(Control<QSpinBox>(&more, QStringLiteral("1009"))->isEnabled());
    Control<QCheckBox>(&more, QStringLiteral("1258"))->setChecked(true);
    EXPECT_TRUE(Control<QSpinBox>(&more, QStringLiteral("1009"))->isEnabled());
    boxes.AnswerNextBox(IDOK);
    PressOk(&more);
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Shown()[0].contains(QStringLiteral("DONT_SHOW_add_email_filter_additional_warning")));
    EXPECT_TRUE(boxes.Shown()[0].endsWith(QStringLiteral("|autoclose=120")));
    // OK copies the controls back into the public fields; the three parts given at the start come
    // back unchanged.
    EXPECT_TRUE(more.bForwardWholeSplit);
    EXPECT_EQ(more.nMaxParts, 3);
    DialogService::SetPresenter(nullptr);
}

TEST(AutoResponse, ShowsAndReturnsTheAnswerAndItsOptions)
{
    FilterDialogs::Prepare();
    CFilterAutoResponseDialog response;
    response.m_responseText = QStringLiteral("I am away until Monday.");
    response.m_askFirst = TRUE;
    response.show();
    DialogTest::SaveScreenshot(&response, QStringLiteral("filter_auto_response"));
    // Control ids repeat between dialogs: 1009 is the answer text here, the filter text in the
    // editor and the number of parts in the forwarding details. The lookup therefore needs the
    // right dialog, not just the right id.
    QPlainTextEdit* text = Control<QPlainTextEdit>(&response, QStringLiteral("1009"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("I am away until Monday."));
    EXPECT_TRUE(Checked(&response, "1045"));
    EXPECT_FALSE(Checked(&response, "1046"));
    text->setPlainText(QStringLiteral("Back on Tuesday."));
    // One click unticks the first option and the next ticks the second, so both results differ
    // from what the dialog was given.
    Click(&response, "1045");
    Click(&response, "1046");
    PressOk(&response);
    EXPECT_EQ(response.m_responseText, QStringLiteral("Back on Tuesday."));
    EXPECT_FALSE(response.m_askFirst);
    EXPECT_TRUE(response.m_reportResult);
}

TEST(TimeLimits, DefaultsFollowingDayAndWeekdayMask)
{
    FilterDialogs::Prepare();
    CFilterTimeLimit limits;
    // The default period runs from 23:00 to 8:00 and so crosses midnight, which is why the
    // "following day" label shows from the start.
    EXPECT_EQ(limits.m_start.time(), QTime(23, 0, 0));
    EXPECT_EQ(limits.m_end.time(), QTime(8, 0, 0));
    limits.m_ignoreOnWeekdays = TRUE;
    // The mask holds one bit per weekday, beginning with Sunday as 1, so Tuesday is 4 and Saturday
    // 64.
    limits.m_weekdayMask = 1 | 64; // Sunday and Saturday
    limits.show();
    DialogTest::SaveScreenshot(&limits, QStringLiteral("filter_time_limits"));
    QLabel* followingDay = Control<QLabel>(&limits, QStringLiteral("1313"));
    EXPECT_EQ(followingDay->text(), QStringLiteral("the following day."));
    EXPECT_FALSE(Control<QTimeEdit>(&limits, QStringLiteral("1155"))->isEnabled());
    // Choosing this button enables the time fields, and OK later returns it as
    // m_ignoreBetweenHours being 1.
    Click(&limits, "1016");
    EXPECT_TRUE(Control<QTimeEdit>(&limits, QStringLiteral("1155"))->isEnabled());
    // An end of 23:30 lies after the 23:00 start, so the period ends the same day and the label
    // empties; 6:15 lies before it and brings the label back.
    Control<QTimeEdit>(&limits, QStringLiteral("1156"))->setTime(QTime(23, 30));
    EXPECT_TRUE(followingDay->text().isEmpty());
    Control<QTimeEdit>(&limits, QStringLiteral("1156"))->setTime(QTime(6, 15));
    EXPECT_EQ(followingDay->text(), QStringLiteral("the following day."));

    EXPECT_TRUE(Checked(&limits, "8048"));
    EXPECT_TRUE(Checked(&limits, "8047"));
    Click(&limits, "8043"); // Tuesday
    // Switches the weekday rule off after Tuesday was added. The boxes go grey, yet OK still
    // returns their ticks: 1 + 4 + 64 = 69.
    Click(&limits, "8030");
    EXPECT_FALSE(Control<QCheckBox>(&limits, QStringLiteral("8043"))->isEnabled());
    PressOk(&limits);
    EXPECT_EQ(limits.m_weekdayMask, 1 | 4 | 64);
    EXPECT_FALSE(limits.m_ignoreOnWeekdays);
    EXPECT_EQ(limits.m_ignoreBetweenHours, 1);
    // Only the time of day matters to the caller; the date part is a fixed day, so the whole value
    // can be compared.
    EXPECT_EQ(limits.m_end, QDateTime(QDate(2000, 1, 1), QTime(6, 15), Qt::LocalTime));
}

TEST(TimeLimits, WeekdayBoxesCarryTheLocalesShortNames)
{
    FilterDialogs::Prepare();
    // A default-built QLocale copies the current default, which is put back at the end so that
    // later tests do not run in German.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    CFilterTimeLimit limits;
    limits.show();
    // The two calls count days differently: GetWeekdayName takes 1 for Sunday, the box 8048, while
    // QLocale takes 1 for Monday, the box 8042.
    EXPECT_EQ(Control<QCheckBox>(&limits, QStringLiteral("8048"))->text(), GetWeekdayName(1, TRUE, 0));
    EXPECT_EQ(Control<QCheckBox>(&limits, QStringLiteral("8042"))->text(),
              QLocale(QLocale::German).dayName(1, QLocale::ShortFormat));
    QLocale::setDefault(previous);
}

TEST(FilterPreview, NonLatinTextSurvivesTheFileAndThePlainTextConversion)
{
    FilterDialogs::Prepare();
    const QString greeting = QStringLiteral("Привет, 世界");
    const QString path = WritePreviewFile(greeting);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith(QStringLiteral("/_cv_tmp_##_preview.txt")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares the whole file, so a missing byte order mark, a doubled one or a changed line would
    // all show.
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF") + greeting.toUtf8());

    const QString header = QStringLiteral(
        "From: a@example.org\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
        "Content-Transfer-Encoding: 8bit\r\n");
    const std::string body = (greeting + QStringLiteral("   and   more")).toUtf8().toStdString();
    // PlainTextPreview expects one character per message byte. Reading the UTF-8 bytes through the
    // system code page gives that form, and the charset in the header then tells how to turn them
    // back into the greeting.
    const QString preview = PlainTextPreview(header, FromSystemCodePage(body));
    EXPECT_TRUE(preview.contains(greeting)) << qPrintable(preview);
    // Three blanks went in on each side of "and"; a single one is left.
    EXPECT_TRUE(preview.contains(QStringLiteral(" and more"))) << qPrintable(preview);
}
