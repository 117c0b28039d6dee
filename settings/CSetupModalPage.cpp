/*
 * Turns the controls of a settings page into one string, so that a difference from the stored
 * string means unsaved edits. The first show wires the numbered child controls to OnCommand, which
 * posts a message back to the page; OnMessage then compares the strings and switches the Apply
 * button. A finished save travels the same road with lParam 1, which stores a new string before
 * the comparison. Derived pages supply the tracked ids, the Apply id and OnApply, and the Apply id
 * has to be set before the first show, because the wiring reads it then.
 */
#include "settings/CSetupModalPage.h"

#include "foundation/LangLine.h"
#include "foundation/controls/CGradientStatic.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>

namespace {
constexpr int kLangSaveBeforeLeaving = 399;
constexpr int kLangChangesNotSaved = 400;
constexpr int kLangNotSaved = 9030;
constexpr int kLangWarning = 46;

// Picks the text accessor by the control's class. Rich text is read as plain text, so a change of
// formatting alone does not show in the state, and a widget of no listed class gives its window
// title.
QString WindowText(const QWidget* control)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return plain->toPlainText();
    if (const auto* rich = qobject_cast<const QTextEdit*>(control))
        return rich->toPlainText();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(control))
        return spin->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    return control->windowTitle();
}

// A control that is not a button counts as unchecked and so adds a constant 0 to the state string.
bool IsChecked(const QWidget* control)
{
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    return button != nullptr && button->isChecked();
}
} // namespace

CSetupModalPage::CSetupModalPage(UINT templateId, QWidget* parent)
    : CResizableDialog(parent)
    , m_templateId(templateId)
{
    m_window.SetObject(this);
    // A page lives inside the settings window, never as a window of its own.
    setWindowFlags(Qt::Widget);
    setSizeGripEnabled(false);
}

CSetupModalPage::CSetupModalPage()
    : CSetupModalPage(0, nullptr)
{
}

CSetupModalPage::~CSetupModalPage() = default;

QString CSetupModalPage::GetExtraState() const
{
    return {};
}

// findChild searches nested containers too, so controls inside group boxes are found; id 1073
// matches the object name "1073".
QWidget* CSetupModalPage::GetDlgItem(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

// Checks come first, then texts, each in table order, then the extra state. One check on, one off
// and a text "25" give "1025" plus the extra state. An id with no control behind it adds nothing.
QString CSetupModalPage::GetStateString() const
{
    QString state;
    for (int i = 0; i < m_nTrackedChecks; ++i) {
        if (const QWidget* control = GetDlgItem(m_pTrackedChecks[i]))
            state += IsChecked(control) ? u'1' : u'0';
    }
    for (int i = 0; i < m_nTrackedTexts; ++i) {
        if (const QWidget* control = GetDlgItem(m_pTrackedTexts[i]))
            state += WindowText(control);
    }
    return state + GetExtraState();
}

// Keeps one step of history: the snapshot before this one stays available to
// RestorePreviousSnapshot, and a second call overwrites it.
void CSetupModalPage::TakeSnapshot()
{
    m_strPrevSnapshot = m_strSnapshot;
    m_strSnapshot = GetStateString();
}

BOOL CSetupModalPage::IsModified() const
{
    return GetStateString() != m_strSnapshot ? TRUE : FALSE;
}

// Undoes the last TakeSnapshot, so edits it had absorbed count as modified again. Calling it twice
// in a row changes nothing more.
void CSetupModalPage::RestorePreviousSnapshot()
{
    m_strSnapshot = m_strPrevSnapshot;
}

void CSetupModalPage::UpdateApplyButton(int applyId)
{
    QWidget* apply = GetDlgItem(applyId);
    if (apply == nullptr)
        return;
    const bool modified = IsModified() != FALSE;
    if (apply->isEnabled() && !modified)
        apply->setEnabled(false);
    else if (!apply->isEnabled() && modified)
        apply->setEnabled(true);
}

// Runs OnApply directly instead of OnApplyButton, so no message is posted to a page that its owner
// deletes right after this call. The result of OnApply does not hold the page back.
void CSetupModalPage::AskToSaveBeforeLeaving()
{
    if (!IsModified())
        return;
    if (DialogService::MessageBox(LangLine(kLangSaveBeforeLeaving), LangLine(kLangChangesNotSaved),
                                  MB_YESNO | MB_ICONQUESTION) == IDYES)
        OnApply();
}

QString CSetupModalPage::IntToText(int value)
{
    return QString::number(value);
}

void CSetupModalPage::AppendInt(QString& text, int value)
{
    text += IntToText(value);
}

// Keeps the pointers without copying the tables, so these must outlive the page. A null table gets
// count 0 whatever count was passed, and GetStateString then skips its loop.
void CSetupModalPage::SetTrackedControls(const int* checks, int checkCount, const int* texts, int textCount)
{
    m_pTrackedChecks = checks;
    m_nTrackedChecks = checks != nullptr ? checkCount : 0;
    m_pTrackedTexts = texts;
    m_nTrackedTexts = texts != nullptr ? textCount : 0;
}

BOOL CSetupModalPage::OnApply()
{
    return TRUE;
}

// Returns TRUE even while the button is disabled, so Enter on an unchanged page saves nothing and
// still leaves the settings window open.
BOOL CSetupModalPage::PostApplyCommand()
{
    const QWidget* apply = GetDlgItem(m_applyId);
    if (apply != nullptr && apply->isEnabled())
        PostMessage(GetSafeHwnd(), WM_COMMAND, WPARAM(m_applyId), 0);
    return TRUE;
}

QWidget* CSetupModalPage::AddPageCaption(const QString& textRef, const QString& id)
{
    auto* caption = new CGradientStatic(textRef, this);
    caption->setObjectName(id);
    QFont captionFont = caption->font();
    captionFont.setBold(true);
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.2);
    caption->setFont(captionFont);
    caption->setMinimumHeight(24);
    return caption;
}

// SetApplyButton has to run first: its id becomes the object name by which GetDlgItem and
// ConnectCommands recognise the button.
QPushButton* CSetupModalPage::AddApplyButton()
{
    auto* apply = new QPushButton(QStringLiteral("$102 Apply changes"), this);
    apply->setObjectName(QString::number(m_applyId));
    apply->setEnabled(false);
    return apply;
}

BOOL CSetupModalPage::ReportSaved(bool saved)
{
    if (!saved)
        DialogService::MessageBox(LangLine(kLangNotSaved), LangLine(kLangWarning), MB_OK | MB_ICONWARNING);
    return saved ? TRUE : FALSE;
}

void CSetupModalPage::OnCommand(int id)
{
    (void)id;
    // lParam 0 asks for a comparison without a new snapshot. An override that wants the Apply
    // button to follow its controls has to call this method or post the message itself.
    if (m_applyId != 0)
        PostMessage(GetSafeHwnd(), WM_SETTINGS_CHANGED, WPARAM(m_applyId), 0);
}

void CSetupModalPage::OnApplyButton()
{
    const BOOL saved = OnApply();
    PostMessage(GetSafeHwnd(), WM_SETTINGS_CHANGED, WPARAM(m_applyId), saved ? 1 : 0);
}

void CSetupModalPage::ConnectCommands()
{
    m_commandsConnected = true;
    // Covers the children that exist at this moment; a control added later gets no connection.
    // Widgets whose object name is not a number are passed over.
    for (QWidget* control : findChildren<QWidget*>()) {
        bool numbered = false;
        const int id = control->objectName().toInt(&numbered);
        if (!numbered)
            continue;
        const auto command = [this, id] { OnCommand(id); };
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            if (id == m_applyId && m_applyId != 0)
                connect(button, &QAbstractButton::clicked, this, &CSetupModalPage::OnApplyButton);
            else
                connect(button, &QAbstractButton::clicked, this, command);
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            connect(edit, &QLineEdit::textChanged, this, command);
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // Picking an entry in an editable combo box can raise both signals. The second
            // comparison then finds the same strings and changes nothing.
            connect(combo, &QComboBox::currentIndexChanged, this, command);
            connect(combo, &QComboBox::editTextChanged, this, command);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
            connect(plain, &QPlainTextEdit::textChanged, this, command);
        } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
            connect(rich, &QTextEdit::textChanged, this, command);
        } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
            connect(spin, &QSpinBox::valueChanged, this, command);
        }
    }
}

// The flag limits the wiring to the first show; connecting again on a later show would run
// OnCommand twice for each click.
void CSetupModalPage::setVisible(bool visible)
{
    // The controls exist once the derived constructor has run; filling them while the page
    // opens posts comparisons that find nothing changed.
    if (visible && !m_commandsConnected)
        ConnectCommands();
    CResizableDialog::setVisible(visible);
}

void CSetupModalPage::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc belong to the settings window around the page.
    auto* window = qobject_cast<QDialog*>(this->window());
    // A page that is its own top-level window, or a key with Shift, Ctrl or Alt held, goes to the
    // base class. The keypad modifier is masked out so that the keypad's Enter counts as plain.
    if (window == nullptr || window == this || event->modifiers() & ~Qt::KeypadModifier) {
        CResizableDialog::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        window->accept();
        break;
    case Qt::Key_Escape:
        window->reject();
        break;
    default:
        CResizableDialog::keyPressEvent(event);
        return;
    }
}

LRESULT CSetupModalPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTINGS_CHANGED:
        // The snapshot has to come before the button update: after a save the two strings then
        // match and Apply is disabled.
        if (lParam != 0)
            TakeSnapshot();
        UpdateApplyButton(int(wParam));
        return 0;
    case WM_COMMAND:
        if (int(wParam) == m_applyId && m_applyId != 0) {
            // The button is checked again on delivery, since its state may have changed after
            // PostApplyCommand queued the message.
            if (QWidget* apply = GetDlgItem(m_applyId); apply != nullptr && apply->isEnabled())
                OnApplyButton();
        }
        return 0;
    default:
        return 0;
    }
}
