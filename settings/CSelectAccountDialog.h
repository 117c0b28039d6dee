#pragma once
// The drop-down of the e-mail page's check button: one check box per account that turns
// its background checking on or off at once (each click is stored then and there), and a
// button that leads to adding an account. Enter answers IDOK (check the accounts now),
// Escape or a click outside IDCANCEL, the button RESULT_ADD_ACCOUNT.
#include "foundation/CResizableDialog.h"

#include <QRect>
#include <QTimer>

class QTreeWidget;
class QTreeWidgetItem;

class CSelectAccountDialog : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr int RESULT_ADD_ACCOUNT = 3;
    static constexpr int ID_TREE = 1012;
    static constexpr int ID_ADD_ACCOUNT = 1414;
    // Texts of this language are longer; the dialog, tree and caption widen by these.
    static constexpr int kWiderLanguageExtra = 60;
    static constexpr int kWiderLanguageTreeExtra = 57;

    explicit CSelectAccountDialog(QWidget* parent = nullptr);
    ~CSelectAccountDialog() override;

    // The button the dialog drops down from, in screen coordinates.
    QRect m_rcAnchor;

    QTreeWidget* Tree() const { return m_tree; }

protected:
    void OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnShowChecks();
    void OnStoreChecks();

    QTreeWidget* m_tree = nullptr;
    QWidget* m_caption = nullptr;
    QTimer m_showChecks;
    QTimer m_storeChecks;
    bool m_loading = true;
};
