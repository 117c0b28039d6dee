#pragma once
// The list of the update page: the suite's list, which says in large letters that there is
// nothing to update while it is empty.
#include "foundation/controls/CListCtrlExtra.h"

#include <QFont>

namespace LiveUpdate {

class CListCtrlUpdate : public CListCtrlExtra {
    Q_OBJECT
public:
    // The empty list's text starts this far below the top (under the headings).
    static constexpr int EMPTY_TEXT_TOP = 65;

    explicit CListCtrlUpdate(QWidget* parent = nullptr);

    void SetTitleFont(const QFont& font) { m_titleFont = font; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_titleFont;
};

} // namespace LiveUpdate
