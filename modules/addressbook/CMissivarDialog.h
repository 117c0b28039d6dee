#pragma once
// The base of the module's dialogs: controls carry text references ("$50 OK") that the
// host's language lines replace once, before the dialog first shows; DoModal gives IDOK or
// IDCANCEL.
#include "platform/WindowMessages.h"

#include "platform/HResult.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QVariant;

class CMissivarDialog : public QDialog {
public:
    explicit CMissivarDialog(QWidget* owner);

    int DoModal();

protected:
    // A button with its text reference, found by tests and the language file by its id.
    static QPushButton* MakeButton(const QString& text, const QString& id);
    // A list of entries with the "Name:" and "E-mail:" columns, one row selected at a time.
    static QTreeWidget* MakeEntryList(const QString& id);
    // A row of the list for a record: name, address and the picture of its type.
    static void AddEntryRow(QTreeWidget* list, int type, const QString& name, const QString& address,
                            const QVariant& data);
    // The box that says why the store refused an entry.
    static void ReportRefusal(HRESULT hr);

    void showEvent(QShowEvent* event) override;

private:
    bool m_translated = false;
};
