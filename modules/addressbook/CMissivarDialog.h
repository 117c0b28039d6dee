#pragma once
// The base of the module's dialogs: controls carry text references ("$50 OK") that the
// host's language lines replace once, before the dialog first shows; DoModal gives IDOK or
// IDCANCEL.
#include "platform/WindowMessages.h"

#include <QDialog>

class CMissivarDialog : public QDialog {
public:
    explicit CMissivarDialog(QWidget* owner);

    int DoModal();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_translated = false;
};
