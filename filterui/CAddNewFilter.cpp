/*
 * Runs the dialog that makes a new mail filter or edits an existing one. The caller fills
 * g_editFilter, g_bNewFilter and the preset strings of the current message first, since
 * OnInitDialog reads them to set the controls. Details, reply and time limits are kept in three
 * member dialogs that open from their buttons. OnOK checks the input, puts it into the result
 * fields and remembers the choices in the registry for the next new filter. StoreResultsTo then
 * copies the results and the member dialogs' values into a filter, so it belongs after a
 * successful OK.
 */
#include "filterui/CAddNewFilter.h"

#include "filterui/CEmailEditRulesDlg.h"
#include "filterui/DialogButtons.h"
#include "filterui/FilterPreview.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CMessageBox.h"
#include "mail/filters/MobileDevice.h"
#include "platform/DialogService.h"
#include "platform/WideText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The source of the starting values. OnOK also writes the chosen device back into it, and
// StoreResultsTo takes the device from here, so it must not be refilled between the two.
CSpamFilter g_editFilter;
// When set, OnInitDialog starts from the choices remembered in the registry; otherwise from the
// values in g_editFilter.
BOOL g_bNewFilter = FALSE;

namespace {
constexpr int kLangWarningCaption = 46;
constexpr int kLangInfoCaption = 404;
constexpr int kLangDontShow = 427;
constexpr int kLangShortString = 539;
constexpr int kLangBodyInfo = 580;
constexpr int kLangDefaultDevice = 1210;
constexpr int kLangDeviceMissing = 1211;
constexpr int kLangEnableFilters = 1382;

// Remembered choices: OnOK writes them and OnInitDialog reads them, for new filters only.
constexpr const char16_t* kLastAction = u"_Add_new_filter_last_ACTION";
constexpr const char16_t* kLastMatch = u"_Add_new_filter_last_MATCH";
constexpr const char16_t* kLastCase = u"_Add_new_filter_last_CASE";
constexpr const char16_t* kLastRating = u"_Add_new_filter_last_RATING";
constexpr const char16_t* kLastDevice = u"_Add_new_filter_last_DEVICE";
constexpr const char16_t* kFiltersEnabled = u"_Setup_Email_Filters_bEnable";

// The match kinds with their radio buttons' ids and texts, in the order shown.
struct Choice {
    // Also serves as the button's id in its QButtonGroup, so checkedId() gives the filter's value
    // without a lookup.
    int code;
    const char* id;
    const char* text;
};
constexpr Choice kMatches[] = {
    {CSpamFilter::MatchFrom, "1066", "$191 From"},
    {CSpamFilter::MatchSubject, "1018", "$190 Subject"},
    {CSpamFilter::MatchFromOrSubject, "1019", "$192 Subject or From"},
    {CSpamFilter::MatchRawBody, "1020", "$189 Raw body"},
    {CSpamFilter::MatchHeader, "1021", "$184 Header"},
    {CSpamFilter::MatchPlainBody, "1023", "$188 Body converted to plain text"},
};
// The position here is the row in the grid, and the constructor places the device, reply and
// rating controls at rows 2, 3 and 4. Reordering the entries means changing those rows as well.
constexpr Choice kActions[] = {
    {CSpamFilter::ActionIgnore, "1015", "$193 Ignore"},
    {CSpamFilter::ActionDelete, "1016", "$194 Delete"},
    {CSpamFilter::ActionForward, "1017", "$1209 Forward at this mobile device:"},
    {CSpamFilter::ActionReply, "1022", "$1190 Auto reply for this email"},
    {CSpamFilter::ActionRating, "1024", "$214 Rating (score):"},
};
// The preview buttons by the match kind whose text they show.
constexpr Choice kPreviews[] = {
    {CSpamFilter::MatchHeader, "1300", "$9478 View"},
    {CSpamFilter::MatchRawBody, "1301", "$9478 View"},
    {CSpamFilter::MatchPlainBody, "1302", "$9478 View"},
};
// Suggestions only: the box is editable, so another score can be typed.
const char* const kRatings[] = {"200", "150", "120", "100", "80", "60", "40", "20", "0",
                                "-20", "-40", "-60", "-80", "-100", "-120", "-150", "-200"};

QString ReadMain(const char16_t* name)
{
    return GetRegString(name, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// Push buttons in a Qt dialog are auto-default unless told otherwise; turning that off keeps Enter
// from pressing one of these instead of OK.
QPushButton* NamedButton(const QString& text, const char* id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(id));
    button->setAutoDefault(false);
    return button;
}
} // namespace

// Builds and connects the controls only; the filter's values arrive later in OnInitDialog.
CAddNewFilter::CAddNewFilter(QWidget* parent) : CResizableDialog(parent), m_more(this), m_response(this), m_timeLimit(this)
{
    setWindowTitle(QStringLiteral("$197 Mail filter"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("1009"));
    m_case = new QCheckBox(QStringLiteral("$9467 Case sensitive."), this);
    m_case->setObjectName(QStringLiteral("1068"));

    auto* matchBox = new QGroupBox(QStringLiteral("$9476 Look for this string in:"), this);
    auto* matchGrid = new QGridLayout(matchBox);
    m_matches = new QButtonGroup(this);
    int row = 0;
    for (const Choice& choice : kMatches) {
        auto* radio = new QRadioButton(QString::fromUtf8(choice.text), matchBox);
        radio->setObjectName(QString::fromLatin1(choice.id));
        m_matches->addButton(radio, choice.code);
        matchGrid->addWidget(radio, row, 0);
        // A match kind gets a View button only if kPreviews lists its code, so the sender and
        // subject rows stay without one.
        for (const Choice& preview : kPreviews) {
            if (preview.code == choice.code) {
                QPushButton* button = NamedButton(QString::fromUtf8(preview.text), preview.id, matchBox);
                // Kept by match code, so that OnInitDialog can disable the buttons that have
                // nothing to show.
                m_previews[choice.code] = button;
                matchGrid->addWidget(button, row, 1);
                connect(button, &QPushButton::clicked, this, [this, code = choice.code] { ShowPreview(code); });
            }
        }
        ++row;
    }

    auto* actionBox = new QGroupBox(QStringLiteral("$9477 What to do with the message:"), this);
    auto* actionGrid = new QGridLayout(actionBox);
    m_actions = new QButtonGroup(this);
    row = 0;
    for (const Choice& choice : kActions) {
        auto* radio = new QRadioButton(QString::fromUtf8(choice.text), actionBox);
        radio->setObjectName(QString::fromLatin1(choice.id));
        m_actions->addButton(radio, choice.code);
        actionGrid->addWidget(radio, row++, 0);
    }
    m_device = new QComboBox(actionBox);
    m_device->setObjectName(QStringLiteral("1316"));
    m_forwardDetails = NamedButton(QStringLiteral("$9472 Forwarding details"), "1257", actionBox);
    m_replyDetails = NamedButton(QStringLiteral("$9473 Reply details"), "1258", actionBox);
    m_rating = new QComboBox(actionBox);
    m_rating->setObjectName(QStringLiteral("1420"));
    m_rating->setEditable(true);
    for (const char* rating : kRatings)
        m_rating->addItem(QString::fromLatin1(rating));
    m_ratingRules = NamedButton(QStringLiteral("$9474 General rating rules"), "1260", actionBox);
    // The rows follow kActions, counted from 0: forwarding is 2, reply 3 and rating 4.
    actionGrid->addWidget(m_device, 2, 1);
    actionGrid->addWidget(m_forwardDetails, 2, 2);
    actionGrid->addWidget(m_replyDetails, 3, 2);
    actionGrid->addWidget(m_rating, 4, 1);
    actionGrid->addWidget(m_ratingRules, 4, 2);
    QPushButton* timeLimits = NamedButton(QStringLiteral("$9475 When to use this filter"), "1259", this);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    // Found by object name, so the name must match the one MakeOkCancelButtons gives; OnTextEdited
    // uses the pointer without a check.
    m_ok = buttons->findChild<QPushButton*>(QStringLiteral("IDOK"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("$9471 String:"), this));
    layout->addWidget(m_text);
    layout->addWidget(m_case);
    layout->addWidget(matchBox);
    layout->addWidget(actionBox);
    layout->addWidget(timeLimits, 0, Qt::AlignLeft);
    layout->addStretch(1);
    layout->addWidget(buttons);

    connect(m_text, &QLineEdit::textChanged, this, &CAddNewFilter::OnTextEdited);
    connect(m_actions, &QButtonGroup::idClicked, this, &CAddNewFilter::OnActionChosen);
    // idClicked comes from clicks, not from setChecked, so the selections made in OnInitDialog do
    // not bring up the notice about body text.
    connect(m_matches, &QButtonGroup::idClicked, this, &CAddNewFilter::OnMatchClicked);
    connect(m_forwardDetails, &QPushButton::clicked, this, [this] { m_more.DoModal(); });
    connect(m_replyDetails, &QPushButton::clicked, this, [this] { m_response.DoModal(); });
    connect(timeLimits, &QPushButton::clicked, this, [this] { m_timeLimit.DoModal(); });
    connect(m_ratingRules, &QPushButton::clicked, this, &CAddNewFilter::OpenGeneralRules);
}

// Fills the list with the default entry at index 0 and the known devices after it, then selects
// the filter's device. A device that is no longer known brings a warning and leaves the default
// selected.
void CAddNewFilter::FillDevices()
{
    m_device->clear();
    m_device->addItem(LangLine(kLangDefaultDevice));
    m_device->addItems(MobileDeviceNames());
    m_device->setCurrentIndex(0);
    const QString& name = g_editFilter.sMobileDevice;
    // The device matters only to a forwarding filter, and an empty name stands for the default
    // entry.
    if (g_editFilter.nAction != CSpamFilter::ActionForward || name.isEmpty())
        return;
    const int index = m_device->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // Index 0 is the default entry and -1 means not found, so only a higher index is a real
    // device: the second device is at 2.
    if (index > 0) {
        m_device->setCurrentIndex(index);
        return;
    }
    DialogService::MessageBox(LangLine(kLangDeviceMissing).replace(QStringLiteral("%s"), name), LangLine(kLangWarningCaption),
                              MB_OK | MB_ICONWARNING);
}

// The device list is filled first, because filling clears the box and would undo a selection made
// later.
void CAddNewFilter::OnInitDialog()
{
    FillDevices();
    m_more.LoadFrom(g_editFilter);
    m_response.m_responseText = g_editFilter.sReplyText;
    m_response.m_askFirst = g_editFilter.bAskBeforeReply;
    m_response.m_reportResult = g_editFilter.bReportReply;
    // The filter stores "use all hours" while the dialog asks "ignore between hours", so the flag
    // is turned round here and turned back in StoreResultsTo. The weekday flag works the same way.
    m_timeLimit.m_ignoreBetweenHours = g_editFilter.bUseAllHours ? 0 : 1;
    m_timeLimit.m_ignoreOnWeekdays = g_editFilter.bUseAllDays ? 0 : 1;
    m_timeLimit.m_weekdayMask = g_editFilter.nQuietDays;
    m_timeLimit.m_start = QDateTime::fromSecsSinceEpoch(g_editFilter.tQuietFrom);
    m_timeLimit.m_end = QDateTime::fromSecsSinceEpoch(g_editFilter.tQuietTo);

    if (g_bNewFilter) {
        m_case->setChecked(ReadRegInt(kLastCase, 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0);
        m_rating->setEditText(ReadMain(kLastRating));
        const int device = m_device->findText(ReadMain(kLastDevice), Qt::MatchFixedString | Qt::MatchCaseSensitive);
        // Index 0 counts as a hit here, unlike in FillDevices, since OnOK remembers the default
        // entry by its shown text.
        if (device >= 0)
            m_device->setCurrentIndex(device);
        const int action = ReadRegInt(kLastAction, 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        // Brings a remembered number into the range that has buttons, because SelectAction needs
        // an existing one. Nothing remembered gives 0 and so Ignore; a number above Reply gives
        // Rating.
        SelectAction(action <= CSpamFilter::ActionIgnore ? int(CSpamFilter::ActionIgnore)
                                                         : (action <= CSpamFilter::ActionReply ? action
                                                                                               : int(CSpamFilter::ActionRating)));
        QString text = g_editFilter.sText;
        const int match = ReadRegInt(kLastMatch, 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        // With sender or subject remembered, the text starts as that part of the current message,
        // if there is one. The other kinds keep the filter's own text.
        if (match <= CSpamFilter::MatchFrom) {
            SelectMatch(CSpamFilter::MatchFrom);
            if (!sPresetFrom.isEmpty())
                text = sPresetFrom;
        } else if (match == CSpamFilter::MatchSubject) {
            SelectMatch(CSpamFilter::MatchSubject);
            if (!sPresetSubject.isEmpty())
                text = sPresetSubject;
        } else {
            SelectMatch(match <= CSpamFilter::MatchHeader ? match : int(CSpamFilter::MatchPlainBody));
        }
        m_text->setText(text);
    } else {
        const int action = g_editFilter.nAction;
        // A code outside Ignore to Reply is shown as Rating, the last choice; the match kind below
        // falls back to the plain body likewise.
        SelectAction(action >= CSpamFilter::ActionIgnore && action <= CSpamFilter::ActionReply
                         ? action
                         : int(CSpamFilter::ActionRating));
        if (m_actions->checkedId() == CSpamFilter::ActionRating)
            m_rating->setEditText(QString::number(g_editFilter.nRatingChange));
        const int match = g_editFilter.nMatch;
        SelectMatch(match >= CSpamFilter::MatchFrom && match <= CSpamFilter::MatchHeader ? match
                                                                                         : int(CSpamFilter::MatchPlainBody));
        m_text->setText(g_editFilter.sText);
        m_case->setChecked(g_editFilter.bCaseSensitive);
    }
    // Called directly because setting an empty text on an empty field sends no signal, and OK
    // would stay enabled. The radio buttons set above send no click either.
    OnTextEdited();
    OnActionChosen();
    m_previews[CSpamFilter::MatchHeader]->setEnabled(!sPresetHeader.isEmpty());
    m_previews[CSpamFilter::MatchRawBody]->setEnabled(!sPresetBody.isEmpty());
    // The plain text is made from header and body, but without a body there is nothing to preview.
    m_previews[CSpamFilter::MatchPlainBody]->setEnabled(!sPresetBody.isEmpty());
}

// The group returns null for an id it does not know, so callers limit the code first; SelectMatch
// has the same condition.
void CAddNewFilter::SelectAction(int action)
{
    m_actions->button(action)->setChecked(true);
}

void CAddNewFilter::SelectMatch(int match)
{
    m_matches->button(match)->setChecked(true);
}

// Only an empty field disables OK; a single space is enough to enable it.
void CAddNewFilter::OnTextEdited()
{
    m_ok->setEnabled(!m_text->text().isEmpty());
}

// Leaves enabled just the controls that belong to the checked action; for Ignore and Delete all
// five are disabled.
void CAddNewFilter::OnActionChosen()
{
    const int action = m_actions->checkedId();
    m_device->setEnabled(action == CSpamFilter::ActionForward);
    m_forwardDetails->setEnabled(action == CSpamFilter::ActionForward);
    m_replyDetails->setEnabled(action == CSpamFilter::ActionReply);
    m_rating->setEnabled(action == CSpamFilter::ActionRating);
    m_ratingRules->setEnabled(action == CSpamFilter::ActionRating);
}

// Swaps the text along with the match kind, but only while it still equals one of the presets, so
// typed text is kept. With the preset subject "Sale" in the field, choosing the sender puts in the
// preset sender; if that is empty, the field empties and OK is disabled.
void CAddNewFilter::OnMatchClicked(int match)
{
    const QString text = m_text->text();
    const bool isPreset = !text.isEmpty() && (text == sPresetFrom || text == sPresetSubject);
    if (isPreset && match == CSpamFilter::MatchFrom)
        m_text->setText(sPresetFrom);
    else if (isPreset && match == CSpamFilter::MatchSubject)
        m_text->setText(sPresetSubject);
    // The notice that follows concerns the two body kinds only.
    if (match != CSpamFilter::MatchRawBody && match != CSpamFilter::MatchPlainBody)
        return;
    MessageBoxRequest info;
    info.text = LangLine(kLangBodyInfo);
    info.caption = LangLine(kLangInfoCaption);
    info.type = MB_OK | MB_ICONINFORMATION;
    info.dontShowText = LangLine(kLangDontShow);
    info.dontShowKey = QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY);
    info.dontShowValue = QStringLiteral("DONT_SHOW_filters_info_about_body");
    DialogService::MessageBox(info);
}

QString CAddNewFilter::PreviewText(int match) const
{
    if (match == CSpamFilter::MatchHeader)
        return sPresetHeader;
    if (match == CSpamFilter::MatchRawBody)
        return sPresetBody;
    // Any kind other than header and raw body ends up here.
    return PlainTextPreview(sPresetHeader, sPresetBody);
}

void CAddNewFilter::ShowPreview(int match)
{
    // Moves the focus to the row's radio button without checking it, so viewing a text does not
    // change the match kind.
    m_matches->button(match)->setFocus();
    ShowPreviewFile(PreviewText(match), LangLine(kLangInfoCaption), this);
}

void CAddNewFilter::OpenGeneralRules()
{
    CEmailEditRulesDlg rules(this);
    rules.DoModal();
}

// Returning before the base call keeps the dialog open. That happens for an empty text, and for a
// short one unless the user answers Yes.
void CAddNewFilter::OnOK()
{
    const QString rating = m_rating->currentText();
    // The rating is remembered before the checks, so it is kept even when the dialog stays open;
    // the other choices are saved only after them.
    WriteRegString(kLastRating, rating, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    nRatingResult = WideToInt(Wide(rating));
    const QString text = m_text->text();
    if (text.isEmpty())
        return;
    if (text.size() < kShortString &&
        DialogService::MessageBox(LangLine(kLangShortString), LangLine(kLangWarningCaption),
                                  MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    sTextResult = text;
    // checkedId() is -1 when nothing is checked; the last choice of each group then applies.
    nActionResult = m_actions->checkedId() > 0 ? m_actions->checkedId() : int(CSpamFilter::ActionRating);
    nMatchResult = m_matches->checkedId() > 0 ? m_matches->checkedId() : int(CSpamFilter::MatchPlainBody);
    bCaseResult = m_case->isChecked();
    const QString device = m_device->currentText();
    // The default entry is stored as an empty name rather than its shown text, which comes from
    // the language lines. FillDevices reads the empty name as the default again.
    g_editFilter.sMobileDevice = m_device->currentIndex() == 0 ? QString() : device;
    WriteRegInt(kLastAction, nActionResult, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(kLastMatch, nMatchResult, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(kLastCase, bCaseResult, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(kLastDevice, device, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // A missing setting counts as enabled, so the question comes only when filters were switched
    // off. Answering No leaves them off, and the filter is still accepted.
    if (ReadRegInt(kFiltersEnabled, 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) == 0 &&
        DialogService::MessageBox(LangLine(kLangEnableFilters), LangLine(kLangWarningCaption),
                                  MB_YESNO | MB_ICONWARNING) == IDYES)
        WriteRegInt(kFiltersEnabled, 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // Closes the dialog last, when all the result fields are filled.
    CResizableDialog::OnOK();
}

// Reads the fields that OnOK filled and the member dialogs as they stand, and leaves the dialog
// itself unchanged.
void CAddNewFilter::StoreResultsTo(CSpamFilter& filter) const
{
    filter.sText = sTextResult;
    // Has to follow the assignment above, so that it works from the new text.
    filter.UpdateRunTimeText();
    filter.nMatch = nMatchResult;
    filter.nAction = nActionResult;
    filter.bCaseSensitive = bCaseResult;
    filter.nRatingChange = nRatingResult;
    filter.sMobileDevice = g_editFilter.sMobileDevice;
    m_more.StoreTo(filter);
    filter.sReplyText = m_response.m_responseText;
    filter.bAskBeforeReply = m_response.m_askFirst;
    filter.bReportReply = m_response.m_reportResult;
    // The reverse of OnInitDialog: a filter used at all hours gives 0 in the dialog and comes back
    // as 1.
    filter.bUseAllHours = m_timeLimit.m_ignoreBetweenHours ? 0 : 1;
    filter.bUseAllDays = m_timeLimit.m_ignoreOnWeekdays ? 0 : 1;
    filter.nQuietDays = m_timeLimit.m_weekdayMask;
    // Back to seconds since 1970, the form that OnInitDialog converts from.
    filter.tQuietFrom = m_timeLimit.m_start.toSecsSinceEpoch();
    filter.tQuietTo = m_timeLimit.m_end.toSecsSinceEpoch();
}
