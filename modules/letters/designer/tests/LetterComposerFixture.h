#pragma once
// What the letter composer tests share: the application with the HTML engine, the English
// language file in the module's table, a scripted dialog presenter, a message shown in a
// real editor, and acting inside the next modal dialog.
#include "foundation/html/CHtmlEditCtrl2.h"

#include <QString>

#include <functional>
#include <memory>

class ScriptedDialogPresenter;
class CLetterCreatorDlg;

namespace LetterComposerTest {
void Prepare();
ScriptedDialogPresenter& Presenter();
// Runs action on the next modal dialog once it is up (from inside its own loop).
void OnNextModal(const std::function<void(QWidget*)>& action);
// A view showing html from a file in folder, complete.
std::unique_ptr<CHtmlEditCtrl2> ShowMessage(const QString& folder, const QString& html);
// The view's document with a reference for the caller.
HtmlPtr<IHTMLDocument2> DocumentOf(CHtmlEditCtrl2& view);
// Shows the dialog (not modal) and waits until its preview and pages are ready.
bool OpenAndWait(CLetterCreatorDlg& dialog);
// A small picture file.
QString MakePicture(const QString& folder, const QString& name, const QColor& color);
void Screenshot(QWidget* window, const QString& name);
} // namespace LetterComposerTest
