#pragma once
// The base of the suite's dialogs. Before it first shows, it translates the text references
// of its title and controls through the program's language table, runs OnInitDialog and
// puts itself back where the user left it (when a placement value is set); it saves its
// placement whenever it hides. It resizes through its layout and has a size grip.
//
// A window derives from it, builds its controls and layout in its constructor with texts
// such as "$50 OK", sets EnablePlacement("POS_Name") when it keeps a placement, fills in
// run-time state in OnInitDialog, and is shown with DoModal (IDOK or IDCANCEL) or show().
#include "platform/WinTypes.h"
#include "platform/WindowMessages.h"

#include <QDialog>
#include <QString>

class CResizableDialog : public QDialog {
    Q_OBJECT
public:
    explicit CResizableDialog(QWidget* parent = nullptr);

    // The placement is kept in valueName (as a rule "POS_" and the window's name) under
    // subKey of root; the main key of HKEY_CURRENT_USER by default.
    void EnablePlacement(const QString& valueName, const QString& subKey = QString(), HKEY root = HKEY_CURRENT_USER);

    // Runs the dialog modally; IDOK when confirmed, IDCANCEL when cancelled or closed, or
    // the code given to EndDialog.
    virtual int DoModal();
    void EndDialog(int result);

    void accept() override;
    void reject() override;
    void setVisible(bool visible) override;

protected:
    // Called once, after translation and before the first show; the layout is final
    // after it, so a derived class may size its controls to their texts here.
    virtual void OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

private:
    void InitialiseOnce();

    bool m_initialised = false;
    QString m_placementValue;
    QString m_placementKey;
    HKEY m_placementRoot = HKEY_CURRENT_USER;
};
