#pragma once
// Asks which of the entries with one display name is meant. The rows are the container's
// records of that exact name; OK (or a double click) takes the selected one.
#include "modules/addressbook/CMissivarDialog.h"

#include <QByteArray>
#include <QString>

class QTreeWidget;

class CAmbiguousEntryDlg : public CMissivarDialog {
public:
    static constexpr int IDD = 205;

    CAmbiguousEntryDlg(int containerId, QWidget* owner, const QString& name);

    // The chosen entry, once the dialog ended with IDOK.
    const QString& ChosenName() const { return m_chosenName; }
    const QString& ChosenAddress() const { return m_chosenAddress; }
    const QByteArray& ChosenId() const { return m_chosenId; }

private:
    void OnOK();
    void OnProperties();

    const int m_containerId;
    QTreeWidget* m_list = nullptr;
    QString m_chosenName;
    QString m_chosenAddress;
    QByteArray m_chosenId;
};
