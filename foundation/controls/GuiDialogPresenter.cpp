/*
 * Turns dialog requests with Win32-style flags into Qt windows and their results back into
 * Win32-style answers. Message boxes and the password prompt run through RunModal, which lists
 * them in m_open while they block. Progress windows are not modal here; they live in m_progress
 * under an id that the caller passes to update and close them. CloseOpenDialogs ends both sorts,
 * so callers must expect a cancelled answer or an id that is no longer known.
 */
#include "foundation/controls/GuiDialogPresenter.h"

#include "foundation/controls/CMessageBox.h"
#include "foundation/LangLine.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>

namespace {
int KindOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return CMessageBox::KIND_ERROR;
    case MB_ICONQUESTION: return CMessageBox::KIND_QUESTION;
    case MB_ICONWARNING: return CMessageBox::KIND_WARNING;
    case MB_ICONINFORMATION: return CMessageBox::KIND_INFORMATION;
    // A type without one of these icon flags gets kind 0.
    default: return 0;
    }
}
} // namespace

int GuiDialogPresenter::ShowStandardBox(const QString& text, const QString& caption, UINT type)
{
    struct Choice {
        QMessageBox::StandardButton button;
        int answer;
    };
    // One table serves both ways: it says which buttons to show and which answer each one gives,
    // so the two cannot drift apart.
    std::vector<Choice> choices;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
        choices = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    default: choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    }
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setText(text);
    QMessageBox::StandardButtons buttons;
    for (const Choice& choice : choices)
        buttons |= choice.button;
    box.setStandardButtons(buttons);
    const auto pressed = static_cast<QMessageBox::StandardButton>(RunModal(box));
    for (const Choice& choice : choices)
        if (choice.button == pressed)
            return choice.answer;
    // A box ended by reject() rather than by a button matches no choice. It answers IDCANCEL even
    // for the abort, retry, ignore set, which has no such button.
    return IDCANCEL;
}

int GuiDialogPresenter::RunModal(QDialog& dialog)
{
    m_open.push_back(&dialog);
    const int result = dialog.exec();
    // Removed by value and not from the back, so the right entry goes whatever order nested
    // dialogs end in.
    std::erase(m_open, &dialog);
    return result;
}

GuiDialogPresenter::~GuiDialogPresenter()
{
    // The progress windows are created without a parent, so nothing else deletes them.
    for (auto& [id, dialog] : m_progress)
        delete dialog;
}

int GuiDialogPresenter::ShowMessageBox(const MessageBoxRequest& request)
{
    const UINT buttons = request.type & MB_TYPEMASK;
    if (buttons != MB_OK && buttons != MB_YESNO)
        return ShowStandardBox(request.text, request.caption, request.type);
    CMessageBox box;
    const QString caption = request.caption.isEmpty() ? QString() : request.caption;
    const int kind = KindOf(request.type);
    const int boxButtons = buttons == MB_YESNO ? CMessageBox::BUTTONS_YESNO : CMessageBox::BUTTONS_OK;
    if (request.dontShowValue.isEmpty())
        box.SetMessage(request.text, caption, kind, boxButtons, request.dontShowText);
    else
        box.SetMessageWithCheck(request.dontShowKey, request.dontShowValue, request.text, caption, kind, boxButtons,
                                request.dontShowText);
    box.SetInvertedCheck(request.dontShowInverted);
    if (request.centered)
        box.SetCenteredText();
    // A delay of 1 second or less leaves the box open until it is answered.
    if (request.autoCloseSeconds > 1)
        box.SetAutoClose(request.autoCloseSeconds, TRUE);
    if (!request.linkText.isEmpty())
        box.SetLink(request.linkText, request.linkTarget);
    // A suppressed box is not shown and counts as OK, which becomes IDYES for a yes/no question.
    const int pressed = box.IsSuppressed() ? IDOK : RunModal(box);
    if (buttons == MB_YESNO)
        return pressed == IDOK ? IDYES : IDNO;
    return IDOK;
}

bool GuiDialogPresenter::AskPassword(const QString& prompt, const QString& caption, QString& password)
{
    QInputDialog dialog;
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(QLineEdit::Password);
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    // Written only on acceptance, so a cancelled prompt leaves the caller's string as it was.
    password = dialog.textValue();
    return true;
}

int GuiDialogPresenter::OpenProgress(const QString& caption, const QString& text)
{
    auto* dialog = new QProgressDialog(text, LangLine(51), 0, 100);
    dialog->setWindowTitle(caption);
    // QProgressDialog normally waits to see whether the work takes long; 0 makes it appear at
    // once.
    dialog->setMinimumDuration(0);
    // Without these two settings the window would reset and hide itself on reaching 100, while its
    // id is still in use.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->show();
    const int id = ++m_lastProgressId;
    m_progress[id] = dialog;
    return id;
}

bool GuiDialogPresenter::UpdateProgress(int id, const QString& text, int percent)
{
    const auto found = m_progress.find(id);
    // An unknown id reads as not cancelled, so a caller whose window is already gone gets no
    // cancel signal from here.
    if (found == m_progress.end())
        return false;
    found->second->setLabelText(text);
    found->second->setValue(std::clamp(percent, 0, 100));
    return found->second->wasCanceled();
}

void GuiDialogPresenter::CloseProgress(int id)
{
    const auto found = m_progress.find(id);
    if (found == m_progress.end())
        return;
    delete found->second;
    m_progress.erase(found);
}

void GuiDialogPresenter::CloseOpenDialogs()
{
    // Iterates over a copy, so code that reject() sets off may change m_open. The entries
    // themselves are removed by RunModal once each exec returns.
    for (QDialog* dialog : std::vector<QDialog*>(m_open))
        dialog->reject();
    for (auto& [id, dialog] : m_progress)
        delete dialog;
    m_progress.clear();
}
