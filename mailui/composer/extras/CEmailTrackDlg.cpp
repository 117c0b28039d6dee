/*
 * Shows the tracking choices for one message and keeps them in public members. The constructor
 * reads the stored values into the members and builds the controls, OnInitDialog carries the
 * members over to the controls, and OnOK takes them back and stores them. In between, clicks only
 * change which controls are enabled, through UpdateControls and OnTagClicked; the members keep
 * their old values until OK.
 */
#include "mailui/composer/extras/CEmailTrackDlg.h"

#include "foundation/CAutoSizeCheckBox.h"
#include "foundation/CHyperLink.h"
#include "foundation/LangLine.h"
#include "foundation/controls/CGradientStatic.h"
#include "mailui/composer/extras/TrackingDialogButtons.h"
#include "mailui/composer/extras/TrackingValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr int kMaxAddressLength = 40;

// Hands back the same pointer with its own type, so a control can be created, named and assigned
// in one expression. The names matter: OnInitDialog finds the link by "1473".
template <typename Control>
Control* Named(Control* control, const char* id)
{
    control->setObjectName(QLatin1String(id));
    return control;
}
} // namespace

// The tag choice is later used as an index into m_tags, so it has to lie between TAG_FOOTER (0)
// and TAG_NONE (2), the two values passed along with its default.
CEmailTrackDlg::CEmailTrackDlg(BOOL moreThanOneRecipient, QWidget* parent)
    : CResizableDialog(parent)
    , m_nTagChoice(ReadTrackingValue(u"Track_mail_ask_sel", TAG_FOOTER, TAG_FOOTER, TAG_NONE))
    , m_nSeparate(ReadTrackingValue(u"CVO_Track_separate_type", 0, 0, 1))
    , m_bNotify(ReadTrackingValue(u"CVO_enable_extra_notify", 0, 0, 1))
    , m_nNotifyType(ReadTrackingValue(u"CVO_extra_notify_type", 1, 1, 2))
    , m_strNotifyAddress(ReadTrackingText(u"CVO_last_selected_email_to_notify"))
    , m_bReceipt(ReadTrackingValue(u"CVO_outlook_enabled", 0, 0, 1))
    , m_bIntegrate(ReadTrackingValue(u"CVO_outlook_integrated", 1, 0, 1))
    , m_moreThanOneRecipient(moreThanOneRecipient)
{
    setObjectName(QStringLiteral("CEmailTrackDlg"));
    setWindowTitle(QStringLiteral("$1579 Message tracking"));
    auto* layout = new QVBoxLayout(this);
    auto* caption = Named(new CGradientStatic(QStringLiteral("$1587 Do you want to track this message?"), this), "1179");
    layout->addWidget(caption);

    auto* tagGroup =
        Named(new QGroupBox(QStringLiteral("$1583 Select type of tracking tag to insert in message:"), this), "8041");
    auto* tagLayout = new QVBoxLayout(tagGroup);
    // The order of texts and ids must follow the TAG_ constants, because the loop index below
    // becomes the tag value that is stored and handed to OnTagClicked.
    const char* tagTexts[] = {
        "$1584 Place a FOOTER with clear information that message is being tracked ",
        "$1585 Place a HIDDEN tag so most of recipients will be not aware that message is tracked",
        "$1581 Do not add tracking tags - I'm not interested to know if or when message is read"};
    const char* tagIds[] = {"1015", "1016", "1017"};
    for (int tag = 0; tag < 3; ++tag) {
        m_tags[tag] = Named(new QRadioButton(QString::fromUtf8(tagTexts[tag]), tagGroup), tagIds[tag]);
        tagLayout->addWidget(m_tags[tag]);
        // clicked is emitted for the user's clicks but not for setChecked, so the initial
        // selection does not run these handlers and OnInitDialog has to set the enabled states
        // itself.
        connect(m_tags[tag], &QRadioButton::clicked, this, [this, tag] { OnTagClicked(tag); });
    }
    layout->addWidget(tagGroup);

    m_receipt =
        Named(new QCheckBox(QStringLiteral("$1577 Use ordinary read notification request of MS Outlook."), this), "1228");
    connect(m_receipt, &QCheckBox::clicked, this, &CEmailTrackDlg::UpdateControls);
    layout->addWidget(m_receipt);
    auto* integrateRow = new QWidget(this);
    auto* integrateLayout = new QHBoxLayout(integrateRow);
    integrateLayout->setContentsMargins(20, 0, 0, 0);
    m_integrate =
        Named(new CAutoSizeCheckBox(QStringLiteral("$1578 Integrate it with CVOnline service."), integrateRow), "1472");
    m_integrate->SetKeepCheckWhileDisabled(TRUE);
    integrateLayout->addWidget(m_integrate);
    integrateLayout->addWidget(
        Named(new CHyperLink(QStringLiteral("$692 Click here to learn more!"), QString(), integrateRow), "1473"));
    integrateLayout->addStretch(1);
    layout->addWidget(integrateRow);

    m_notify = Named(new CAutoSizeCheckBox(
                         QStringLiteral("$1660 Enable extra notification of first read of this message:"), this),
                     "1437");
    m_notify->SetKeepCheckWhileDisabled(TRUE);
    connect(m_notify, &QCheckBox::clicked, this, &CEmailTrackDlg::UpdateControls);
    layout->addWidget(m_notify);
    auto* notifyRow = new QWidget(this);
    auto* notifyLayout = new QHBoxLayout(notifyRow);
    notifyLayout->setContentsMargins(20, 0, 0, 0);
    m_byTray = Named(new QCheckBox(QStringLiteral("$1661 Show icon in system tray"), notifyRow), "1252");
    m_byEmail = Named(new QCheckBox(QStringLiteral("$1662 Send me an e-mail at:"), notifyRow), "1438");
    m_address = Named(new QComboBox(notifyRow), "1172");
    m_address->setEditable(true);
    // Text typed by the user stays in the edit field and is not added to the list as a row when
    // Enter is pressed.
    m_address->setInsertPolicy(QComboBox::NoInsert);
    // The combo has a line edit only once it is editable, so setEditable must come first.
    m_address->lineEdit()->setMaxLength(kMaxAddressLength);
    m_address->setMinimumContentsLength(24);
    // The two boxes work as a pair of which one is on; each connection passes the clicked box
    // first and its counterpart second.
    connect(m_byTray, &QCheckBox::clicked, this, [this] { OnNotifyKindClicked(m_byTray, m_byEmail); });
    connect(m_byEmail, &QCheckBox::clicked, this, [this] { OnNotifyKindClicked(m_byEmail, m_byTray); });
    notifyLayout->addWidget(m_byTray);
    notifyLayout->addWidget(m_byEmail);
    notifyLayout->addWidget(m_address, 1);
    layout->addWidget(notifyRow);

    m_separateGroup = Named(
        new QGroupBox(
            QStringLiteral("$1670 Message has more than one recipient. Select how Calvoro should send and track it:"),
            this),
        "8043");
    auto* separateLayout = new QVBoxLayout(m_separateGroup);
    m_together = Named(new QRadioButton(QStringLiteral("$1671 Send message in one piece with common tracking tag (you "
                                                       "will know only a total number of reads)."),
                                        m_separateGroup),
                       "1018");
    m_separately = Named(new QRadioButton(QStringLiteral("$1672 Send message multiple times (to every recipient "
                                                         "separately) with a different tracking tags."),
                                          m_separateGroup),
                         "1442");
    separateLayout->addWidget(m_together);
    separateLayout->addWidget(m_separately);
    layout->addWidget(m_separateGroup);
    layout->addWidget(MakeTrackingButtons(this));
    // The window keeps to the layout's size hint, so it shrinks by itself when OnInitDialog hides
    // the group for several recipients.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The check states are set before UpdateControls runs, because it works out the enabled states
// from them. The address list is filled afterwards, as its contents have no part in that.
void CEmailTrackDlg::OnInitDialog()
{
    m_tags[m_nTagChoice]->setChecked(true);
    (m_nSeparate == 1 ? m_separately : m_together)->setChecked(true);
    m_receipt->setChecked(m_bReceipt);
    m_integrate->SetCheck(m_bIntegrate);
    m_notify->SetCheck(m_bNotify);
    findChild<CHyperLink*>(QStringLiteral("1473"))->SetURL(LangLine(1597) + QStringLiteral("#Q3"));
    (m_nNotifyType == 1 ? m_byTray : m_byEmail)->setChecked(true);
    m_notify->FitToText();
    UpdateControls();
    for (const NotificationAddress& item : NotificationAddresses())
        m_address->addItem(item.address);
    if (!m_strNotifyAddress.isEmpty()) {
        // The comparison is exact and case-sensitive, so a remembered address that differs from a
        // listed one only in case gets a row of its own at the end.
        int row = m_address->findText(m_strNotifyAddress, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (row < 0) {
            m_address->addItem(m_strNotifyAddress);
            row = m_address->count() - 1;
        }
        m_address->setCurrentIndex(row);
    } else if (m_address->count() > 0) {
        m_address->setCurrentIndex(0);
    }
    // One recipient: no sending choice, and the window is only as tall as the rest.
    m_separateGroup->setVisible(m_moreThanOneRecipient);
    // UpdateControls leaves this group alone; its enabled state is set here and in OnTagClicked,
    // and both places must apply the same condition.
    m_separateGroup->setEnabled(m_nTagChoice != TAG_NONE);
}

int CEmailTrackDlg::CheckedTag() const
{
    for (int tag = 0; tag < 3; ++tag) {
        if (m_tags[tag]->isChecked())
            return tag;
    }
    // Reached only when no button is checked, which is the state before OnInitDialog has run.
    return TAG_FOOTER;
}

// Each level depends on the one above: without a tag everything set here is disabled, and the
// address also needs the notification on and the e-mail box checked. With a hidden tag,
// notification on and the tray box checked, both kind boxes are enabled but the address is not.
void CEmailTrackDlg::UpdateControls()
{
    const bool tags = CheckedTag() != TAG_NONE;
    m_notify->EnableWindow(tags);
    const bool notifyOn = tags && m_notify->isChecked();
    m_byTray->setEnabled(notifyOn);
    m_byEmail->setEnabled(notifyOn);
    m_address->setEnabled(notifyOn && m_byEmail->isChecked());
    m_integrate->EnableWindow(tags && m_receipt->isChecked());
}

// Works from the members, not the controls, so before OK it reports the stored choice. Receipt off
// gives 0 even if integration is set; receipt on gives 2 with integration and 1 without.
int CEmailTrackDlg::GetReceiptMode() const
{
    if (!m_bReceipt)
        return 0;
    return m_bIntegrate ? 2 : 1;
}

void CEmailTrackDlg::OnTagClicked(int tag)
{
    UpdateControls();
    m_separateGroup->setEnabled(tag != TAG_NONE);
}

void CEmailTrackDlg::OnNotifyKindClicked(QCheckBox* clicked, QCheckBox* other)
{
    // The click has already toggled the box, so clicking the one that was on has just cleared it.
    // Setting it again keeps one of the two on, and setChecked does not emit clicked, so the
    // handlers do not call each other.
    clicked->setChecked(true);
    other->setChecked(false);
    UpdateControls();
}

// Disabled controls are read as well, so the tray or e-mail choice is stored even while the
// notification is off. The base class is called last, once members and stored values agree.
void CEmailTrackDlg::OnOK()
{
    m_nTagChoice = CheckedTag();
    m_nSeparate = m_separately->isChecked() ? 1 : 0;
    m_nNotifyType = m_byTray->isChecked() ? 1 : 2;
    m_bNotify = m_notify->GetCheck();
    m_bReceipt = m_receipt->isChecked();
    m_bIntegrate = m_integrate->GetCheck();
    // For an editable combo this is the text in the edit field, whether typed or picked from the
    // list.
    m_strNotifyAddress = m_address->currentText();
    WriteTrackingText(u"CVO_last_selected_email_to_notify", m_strNotifyAddress);
    WriteTrackingValue(u"CVO_enable_extra_notify", m_bNotify ? 1 : 0);
    WriteTrackingValue(u"CVO_extra_notify_type", m_nNotifyType);
    WriteTrackingValue(u"Track_mail_ask_sel", m_nTagChoice);
    WriteTrackingValue(u"CVO_Track_separate_type", m_nSeparate);
    WriteTrackingValue(u"CVO_outlook_enabled", m_bReceipt ? 1 : 0);
    WriteTrackingValue(u"CVO_outlook_integrated", m_bIntegrate ? 1 : 0);
    CResizableDialog::OnOK();
}
