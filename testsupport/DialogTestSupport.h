#pragma once
// What the dialog tests share: one QApplication for the program, a small English language
// file loaded into the program's table, the product keys as installation leaves them, a
// way to act inside a modal loop, and screenshots for a person to look at.
#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

namespace DialogTest {
// Creates the application (once), loads the test language file and creates the main key
// and its Confirmations key.
void Prepare();
// Runs action once the modal dialog that the call of run() opens is up; the action gets
// that dialog. Gives what run() returned. When shown is given it tells whether a dialog
// came up at all; otherwise a run that shows none is a failure.
int WhileModal(const std::function<int()>& run, const std::function<void(QWidget*)>& action,
               bool* shown = nullptr);
// Puts path into the file dialog's name field as a user types it, so that accepting takes
// it whatever the dialog's view has loaded (a chosen file is not written into the field
// while the field has the focus).
void TypeFileName(QFileDialog* dialog, const QString& path);
// Saves the window as screenshots/<name>.png under the working folder.
void SaveScreenshot(QWidget* window, const QString& name);
} // namespace DialogTest
