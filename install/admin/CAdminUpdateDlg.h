#pragma once
// The wait dialog of an update run: a text, a group with a busy bar and no buttons. It
// starts the worker that runs the update steps and closes when the worker is done; Esc
// and the close button do nothing while the worker runs.
#include "install/admin/UpdateContext.h"

#include <QDialog>

#include <atomic>
#include <thread>

class CKCBusyProgressCtrl;

class CAdminUpdateDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 102;
    static constexpr int kBusyBarId = 1000;

    CAdminUpdateDlg(const UpdateContext& context, QWidget* parent = nullptr);
    ~CAdminUpdateDlg() override;

    CKCBusyProgressCtrl* BusyBar() const { return m_busy; }
    bool WorkerRunning() const { return m_worker.joinable() && !m_finished; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void OnWorkerDone();

private:
    void OnInitDialog();

    const UpdateContext& m_context;
    CKCBusyProgressCtrl* m_busy;
    std::thread m_worker;
    std::atomic<bool> m_finished{false};
    bool m_started = false;
};

// The update steps, in order, when the process has the rights for the install folder;
// otherwise the box of language line 1459. Ends by asking the dialog to close (after half
// a second) when one is given.
void AdminUpdateThread(const UpdateContext& context, QObject* dialog);
