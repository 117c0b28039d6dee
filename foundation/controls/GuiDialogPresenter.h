#pragma once
// The dialog service's presenter of the running program: the suite's message box, a
// password prompt and progress windows, all on the GUI thread.
#include "platform/DialogPresenter.h"

#include <map>
#include <vector>

class QDialog;
class QProgressDialog;

class GuiDialogPresenter : public IDialogPresenter {
public:
    GuiDialogPresenter() = default;
    ~GuiDialogPresenter() override;

    int ShowMessageBox(const MessageBoxRequest& request) override;
    bool AskPassword(const QString& prompt, const QString& caption, QString& password) override;
    int OpenProgress(const QString& caption, const QString& text) override;
    bool UpdateProgress(int id, const QString& text, int percent) override;
    void CloseProgress(int id) override;
    void CloseOpenDialogs() override;

protected:
    // Runs a box or prompt modally, known to CloseOpenDialogs while it runs.
    int RunModal(QDialog& dialog);

private:
    // The button sets that the suite's own box does not have.
    int ShowStandardBox(const QString& text, const QString& caption, UINT type);

    std::vector<QDialog*> m_open;
    std::map<int, QProgressDialog*> m_progress;
    int m_lastProgressId = 0;
};
