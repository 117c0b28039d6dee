/*
 * Builds the page for title bar colours, plug-in captions, button look, grid lines and tab rows,
 * and moves its state between the controls and the registry. OnInitDialog loads the values and
 * takes the snapshot, OnCommand passes clicks to the handlers, and OnApply writes everything. The
 * three colours live in m_colours, which the samples, the test title bar, GetExtraState and
 * OnApply all read. A newly chosen colour shows in its sample at once, but in the test title bar
 * only after the test button is clicked. The button look takes effect on the click, before
 * anything is saved.
 */
#include "settings/general/CSetupOgolneWyglad.h"

#include "foundation/CBusyCursor.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "foundation/SystemColors.h"
#include "foundation/controls/CGradientStatic.h"
#include "foundation/controls/CTrackLookButton.h"
#include "settings/general/ConfirmableNotice.h"
#include "settings/general/PageControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr int kTrackedChecks[] = {CSetupOgolneWyglad::ID_ONE_ROW,        CSetupOgolneWyglad::ID_MANY_ROWS,
                                  CSetupOgolneWyglad::ID_CUSTOM_COLOURS, CSetupOgolneWyglad::ID_SHOW_VERSION,
                                  CSetupOgolneWyglad::ID_SHORT_NAMES,    CSetupOgolneWyglad::ID_CENTRE_TEXT,
                                  CSetupOgolneWyglad::ID_GRID_LINES,     CSetupOgolneWyglad::ID_ORDINARY_BUTTONS};
// This array and the five below share one index, the one of the COLOUR_ constants: 0 left, 1
// right, 2 text. The constructor, OnInitDialog and the members m_colours, m_samples and m_choose
// rely on it, so a change of order has to be made in all of them.
constexpr int kSampleIds[] = {CSetupOgolneWyglad::ID_LEFT_SAMPLE, CSetupOgolneWyglad::ID_RIGHT_SAMPLE,
                              CSetupOgolneWyglad::ID_TEXT_SAMPLE};
constexpr int kChooseIds[] = {CSetupOgolneWyglad::ID_LEFT_CHOOSE, CSetupOgolneWyglad::ID_RIGHT_CHOOSE,
                              CSetupOgolneWyglad::ID_TEXT_CHOOSE};
constexpr int kGroupIds[] = {1220, 1221, 1222};
constexpr const char* kGroupTexts[] = {"$1291 Color of the left side:", "$1292 Color of the right side:",
                                       "$1293 Color of the text:"};
constexpr LPCWSTR kColourValues[] = {u"_COLOR_LEFT", u"_COLOR_RIGHT", u"_COLOR_TEXT"};
constexpr int kSystemColours[] = {COLOR_ACTIVECAPTION, COLOR_BTNFACE, COLOR_CAPTIONTEXT};
constexpr int kLangRestart = 94;
constexpr int kLangRestartNeeded = 410;
// How long the notice about the tab rows stays open before it closes itself, depending on which of
// the two buttons was clicked.
constexpr int kOneRowNoticeSeconds = 30;
constexpr int kManyRowsNoticeSeconds = 60;
constexpr int kCustomColourSlots = 16;

// A stored colour, or the system colour when the value is missing or no number.
COLORREF StoredColour(LPCWSTR name, int systemColour)
{
    bool number = false;
    // The value is read as decimal text. A negative number fails to convert too and so gives the
    // system colour. The mask drops the top byte and keeps the three colour bytes: 255 is pure
    // red, since a COLORREF holds red in its lowest byte.
    const uint value = GetRegString(name, CALVORO_MAIN_KEY, HKEY_CURRENT_USER).trimmed().toUInt(&number);
    return number ? COLORREF(value & 0xFFFFFF) : GetSysColor(systemColour);
}

} // namespace

CSetupOgolneWyglad::CSetupOgolneWyglad(QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
{
    SetTrackedControls(kTrackedChecks, int(std::size(kTrackedChecks)), nullptr, 0);
    SetApplyButton(ID_APPLY);
    QWidget* caption = AddPageCaption(QStringLiteral("$1290 Appearance of application"), QStringLiteral("1182"));

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("8041"));
    m_custom = NewCheckBox(group, ID_CUSTOM_COLOURS,
                        "$1294 Don't use default colors to draw title bars (like this one above), use those settings instead:");
    auto* columns = new QHBoxLayout;
    // Each pass makes the group, sample and button of one colour and stores them at that colour's
    // index, where PaintSample and EnableColourControls find them.
    for (int which = 0; which < 3; ++which) {
        auto* column = new QGroupBox(QString::fromUtf8(kGroupTexts[which]), group);
        column->setObjectName(QString::number(kGroupIds[which]));
        m_samples[which] = new QLabel(column);
        m_samples[which]->setObjectName(QString::number(kSampleIds[which]));
        m_samples[which]->setMinimumHeight(18);
        // A plain label does not fill its background by default, so without this the Window colour
        // set by PaintSample would not show.
        m_samples[which]->setAutoFillBackground(true);
        m_choose[which] = new CTrackLookButton(QStringLiteral("..."), column);
        m_choose[which]->setObjectName(QString::number(kChooseIds[which]));
        m_choose[which]->SetIcon(279, 17, 16);
        auto* row = new QHBoxLayout(column);
        row->addWidget(m_samples[which], 1);
        row->addWidget(m_choose[which]);
        columns->addWidget(column, 1);
    }
    m_testFrame = new QWidget(group);
    m_testFrame->setObjectName(QString::number(ID_TEST_FRAME));
    m_testFrame->setMinimumHeight(24);
    // CreateTestTitleBar adds the test bar to this layout; with no margins the bar fills the
    // frame.
    auto* testFrameLayout = new QVBoxLayout(m_testFrame);
    testFrameLayout->setContentsMargins(0, 0, 0, 0);
    m_test = new CTrackLookButton(QStringLiteral("$135 Test"), group);
    m_test->setObjectName(QString::number(ID_TEST));
    m_test->SetIcon(266, 20, 14);
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(m_testFrame, 1);
    testRow->addWidget(m_test);
    auto* colourLayout = new QVBoxLayout(group);
    colourLayout->addWidget(m_custom);
    colourLayout->addLayout(columns);
    colourLayout->addLayout(testRow);

    m_showVersion = NewCheckBox(this, ID_SHOW_VERSION, "$792 Show version of plugin in tabs of application.");
    m_shortNames = NewCheckBox(this, ID_SHORT_NAMES, "$791 Show short names of plugins in tabs of application.");
    m_centreText = NewCheckBox(this, ID_CENTRE_TEXT, "$456 Center text in buttons of application.");
    m_gridLines = NewCheckBox(this, ID_GRID_LINES, "$1423 Show grid lines on list controls of application.");
    m_ordinaryButtons =
        NewCheckBox(this, ID_ORDINARY_BUTTONS, "$1422 Use ordinary XP style for buttons instead of \"TOOLBAR\" mode.");
    m_oneRow = new QRadioButton(
        QStringLiteral("$453 Organize tabs of application in one line (scrolling buttons will be shown if necesary)."), this);
    m_oneRow->setObjectName(QString::number(ID_ONE_ROW));
    m_manyRows = new QRadioButton(QStringLiteral("$454 Organize tabs of application in as many lines (takes more space)."), this);
    m_manyRows->setObjectName(QString::number(ID_MANY_ROWS));
    // The page switches the pair itself: a click on either one swaps them.
    m_oneRow->setAutoExclusive(false);
    // With automatic exclusion left on, a click could not clear a checked button, and
    // OnTabArrangement depends on that.
    m_manyRows->setAutoExclusive(false);

    QPushButton* apply = AddApplyButton();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(group);
    for (QWidget* control : std::initializer_list<QWidget*>{m_showVersion, m_shortNames, m_centreText, m_gridLines,
                                                             m_ordinaryButtons, m_oneRow, m_manyRows})
        layout->addWidget(control);
    layout->addStretch(1);
    layout->addWidget(apply, 0, Qt::AlignRight);

    // The custom colours the dialogs offer: the three system colours, then white.
    for (int slot = 0; slot < kCustomColourSlots; ++slot)
        QColorDialog::setCustomColor(slot, slot < 3 ? ColorRefToQColor(GetSysColor(kSystemColours[slot])) : QColor(Qt::white));
}

// The second argument of each read is the default: one row of tabs, system colours, version shown
// and grid lines on. The test title bar is made after the colours are set because it copies them
// from m_colours, and the snapshot comes last so that it records the loaded state.
void CSetupOgolneWyglad::OnInitDialog()
{
    const bool manyRows = MainKeyInt(u"APPLICATION_USE_MULTILINE_TABS", 0) != 0;
    m_manyRows->setChecked(manyRows);
    m_oneRow->setChecked(!manyRows);
    const bool custom = MainKeyInt(u"_COLOR_USE_CUSTOM", 0) != 0;
    m_custom->setChecked(custom);
    for (int which = 0; which < 3; ++which) {
        // With custom colours off the stored ones are not read and the array holds the system
        // colours. Ticking the box later only enables the buttons; it does not load the stored
        // colours.
        m_colours[which] = custom ? StoredColour(kColourValues[which], kSystemColours[which])
                                  : GetSysColor(kSystemColours[which]);
        PaintSample(which);
    }
    m_shortNames->setChecked(MainKeyInt(u"Setup_plugins_show_small_names", 0) != 0);
    // Stored in the negative, so 0 or a missing value ticks the box. OnApply turns it round again
    // by passing false to flag.
    m_showVersion->setChecked(MainKeyInt(u"Setup_plugins_dont_show_ver", 0) == 0);
    m_centreText->setChecked(MainKeyInt(u"_Setup_ogolne_center_text_in_buttons", 0) != 0);
    m_ordinaryButtons->setChecked(MainKeyInt(u"Setup_wyglad_use_ordinary_xp_buttons_theme", 0) != 0);
    m_gridLines->setChecked(MainKeyInt(u"VH_ShowGridLinesInListControls", 1) != 0);
    EnableColourControls();
    CreateTestTitleBar();
    TakeSnapshot();
}

// The colours belong to no tracked control, so they are added to the page's state here as three
// numbers in the order left, right, text.
QString CSetupOgolneWyglad::GetExtraState() const
{
    QString state;
    for (COLORREF colour : m_colours)
        AppendInt(state, int(colour));
    return state;
}

// Only the choose buttons and the test button follow the check box. The samples and m_colours keep
// their values while it is off, and OnApply writes the colours either way.
void CSetupOgolneWyglad::EnableColourControls()
{
    const bool on = m_custom->isChecked();
    for (CTrackLookButton* button : m_choose)
        button->setEnabled(on);
    m_test->setEnabled(on);
}

// The palette is changed as a copy and set again, which keeps the label's other colours.
void CSetupOgolneWyglad::PaintSample(int which)
{
    QPalette palette = m_samples[which]->palette();
    palette.setColor(QPalette::Window, ColorRefToQColor(m_colours[which]));
    m_samples[which]->setPalette(palette);
    m_samples[which]->update();
}

// Makes a new bar on each call instead of recolouring the old one. On the first call the pointer
// is null and delete does nothing; later the delete also takes the old bar out of the frame and
// its layout, so the frame holds one bar at a time.
void CSetupOgolneWyglad::CreateTestTitleBar()
{
    delete m_testTitle;
    m_testTitle = new CGradientStatic(QStringLiteral("Calvoro"), m_testFrame);
    m_testTitle->setObjectName(QString::number(ID_TEST_TITLE));
    m_testTitle->SetColours(m_colours[COLOUR_LEFT], m_colours[COLOUR_RIGHT], m_colours[COLOUR_TEXT]);
    QFont captionFont = m_testTitle->font();
    captionFont.setBold(true);
    m_testTitle->setFont(captionFont);
    // In the frame's layout, so it follows the frame when the window is resized.
    m_testFrame->layout()->addWidget(m_testTitle);
    m_testTitle->show();
}

// The pointer is stored before exec blocks, so ColourDialog can return the dialog while it is
// open. The entry is a QPointer and becomes null again when the dialog is deleted. After a cancel
// the colour is unchanged and the sample is repainted as it was.
void CSetupOgolneWyglad::ChooseColour(int which)
{
    auto* dialog = new QColorDialog(ColorRefToQColor(m_colours[which]), this);
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    m_dialogs[which] = dialog;
    if (dialog->exec() == QDialog::Accepted)
        m_colours[which] = QColorToColorRef(dialog->selectedColor());
    delete dialog;
    PaintSample(which);
}

// Keeps exactly one of the pair checked. If many rows is checked and clicked again, it clears
// itself and one row becomes checked, so a click on either button always changes the arrangement.
// The notice comes after the swap, so the pair is already settled while the box is open.
void CSetupOgolneWyglad::OnTabArrangement(int id)
{
    // The clicked button has already changed its own state; the other takes the opposite.
    QRadioButton* clicked = id == ID_ONE_ROW ? m_oneRow : m_manyRows;
    QRadioButton* other = id == ID_ONE_ROW ? m_manyRows : m_oneRow;
    other->setChecked(!clicked->isChecked());
    ShowConfirmableNotice(kLangRestartNeeded, QStringLiteral("DONT_SHOW_setup_apperance_reboot_necessary"),
                          id == ID_ONE_ROW ? kOneRowNoticeSeconds : kManyRowsNoticeSeconds);
}

// The setting is made on the button class, not on one button, and is the reverse of the check box:
// ticked turns the toolbar look off. The updates then repaint the widgets of the active window, or
// of the page's own window when none is active.
void CSetupOgolneWyglad::OnButtonLook()
{
    CTrackLookButton::SetUseToolbarClass(m_ordinaryButtons->isChecked() ? FALSE : TRUE);
    QWidget* top = QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : window();
    for (QWidget* widget : top->findChildren<QWidget*>())
        widget->update();
}

// Boxes without a case here, such as the version and short name ones, need no immediate reaction,
// as OnApply reads their state. Every id still goes on to the base class.
void CSetupOgolneWyglad::OnCommand(int id)
{
    switch (id) {
    case ID_CUSTOM_COLOURS:
        EnableColourControls();
        break;
    case ID_LEFT_CHOOSE:
        ChooseColour(COLOUR_LEFT);
        break;
    case ID_RIGHT_CHOOSE:
        ChooseColour(COLOUR_RIGHT);
        break;
    case ID_TEXT_CHOOSE:
        ChooseColour(COLOUR_TEXT);
        break;
    case ID_TEST:
        CreateTestTitleBar();
        break;
    case ID_ONE_ROW:
    case ID_MANY_ROWS:
        OnTabArrangement(id);
        break;
    case ID_ORDINARY_BUTTONS:
        OnButtonLook();
        break;
    default:
        break;
    }
    CSetupModalPage::OnCommand(id);
}

// The restart notice comes before the writes and so does not depend on their success. The && chain
// stops at the first failure, and values written before it stay in the registry.
BOOL CSetupOgolneWyglad::OnApply()
{
    ShowConfirmableNotice(kLangRestart, QStringLiteral("_Color_restart_info"));
    CBusyCursor busy(this);
    CRegistryKey key;
    // Gives "1" when the button's state equals the second argument. With false the meaning is
    // reversed: a ticked version box is stored as "0".
    const auto flag = [](const QAbstractButton* button, bool on) { return button->isChecked() == on ? u"1" : u"0"; };
    const bool saved = key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_SET_VALUE) &&
                       key.WriteString(u"_COLOR_USE_CUSTOM", flag(m_custom, true)) &&
                       key.WriteString(u"Setup_plugins_show_small_names", flag(m_shortNames, true)) &&
                       key.WriteString(u"Setup_plugins_dont_show_ver", flag(m_showVersion, false)) &&
                       key.WriteString(u"Setup_wyglad_use_ordinary_xp_buttons_theme", flag(m_ordinaryButtons, true)) &&
                       key.WriteInt(u"_COLOR_LEFT", int(m_colours[COLOUR_LEFT])) &&
                       key.WriteInt(u"_COLOR_RIGHT", int(m_colours[COLOUR_RIGHT])) &&
                       key.WriteInt(u"_COLOR_TEXT", int(m_colours[COLOUR_TEXT])) &&
                       key.WriteString(u"_Setup_ogolne_center_text_in_buttons", flag(m_centreText, true)) &&
                       key.WriteString(u"VH_ShowGridLinesInListControls", flag(m_gridLines, true)) &&
                       key.WriteString(u"APPLICATION_USE_MULTILINE_TABS", flag(m_manyRows, true));
    busy.Restore();
    return ReportSaved(saved);
}

BOOL CSetupOgolneWyglad::ApplyOnOk()
{
    return PostApplyCommand();
}
