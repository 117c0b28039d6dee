#pragma once
// What the composer tests share: the application with the HTML engine, the program's
// English language file, the installed modules, a scripted dialog presenter, accounts, and
// a way to act inside the next modal dialog.
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class CSendEmailDlg;
class ScriptedDialogPresenter;
class QWidget;

namespace ComposerTest {
// Once per program: application, language, main keys, modules and presenter.
void Prepare();
ScriptedDialogPresenter& Presenter();
// Replaces the accounts by these addresses (short names "Account 1"...), each with an SMTP
// server; signatureName names each account's own signature.
void SetAccounts(int count, const QString& signatureName = QString());
// Runs action on the next modal dialog once it is up (from inside its own loop).
void OnNextModal(const std::function<void(QWidget*)>& action);
// Replaces the user's signatures by these (name, stored content) pairs.
void SetSignatures(const std::vector<std::pair<QString, QString>>& signatures);
// A file of the given bytes in a new folder of the test.
QString MakeFile(const QString& name, const QByteArray& bytes);
// Inserts a picture file into the composer's document through the editor's own address
// dialog, as the user does.
void InsertPicture(CSendEmailDlg* composer, const QString& path);
// Saves the window as screenshots/<name>.png under the working folder.
void Screenshot(QWidget* window, const QString& name);
} // namespace ComposerTest
