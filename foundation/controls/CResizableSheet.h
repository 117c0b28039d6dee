#pragma once
// A resizable window of tab pages that keeps its placement (EnablePlacement("POS_...")),
// translated and set up like the suite's dialogs. Pages derived from CResizablePage are
// told when they are shown and may refuse to be left.
#include "foundation/CResizableDialog.h"

#include <QIcon>

class QTabWidget;
class QVBoxLayout;

class CResizableSheet : public CResizableDialog {
    Q_OBJECT
public:
    explicit CResizableSheet(const QString& caption, QWidget* parent = nullptr);

    // The index of the new page; the caption of a CResizablePage is its own when none is given.
    int AddPage(QWidget* page, const QString& caption = QString(), const QIcon& icon = QIcon());
    // The page at index; the pages from there on move one place back.
    int InsertPage(int index, QWidget* page, const QString& caption = QString(), const QIcon& icon = QIcon());
    // Removing a page other than the shown one leaves the shown page as it is: it is
    // neither left nor shown again.
    void RemovePage(int index);
    int GetPageCount() const;
    int GetActiveIndex() const;
    QWidget* GetPage(int index) const;
    QWidget* GetActivePage() const;
    BOOL SetActivePage(int index);
    void SetMultilineTabs(bool multiline);

    QTabWidget* GetTabControl() const { return m_tabs; }
    // The sheet's layout: the tabs first; owners add their button rows below.
    QVBoxLayout* SheetLayout() const { return m_layout; }

signals:
    void ActivePageChanged(int index);

private:
    void OnTabChanged(int index);

    QTabWidget* m_tabs = nullptr;
    QVBoxLayout* m_layout = nullptr;
    int m_activeIndex = -1;
};
