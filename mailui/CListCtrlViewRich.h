#pragma once
// The message list of the mail windows: a CListCtrlExtra whose cells after the first are
// painted by MessageCellDelegate for the rows that need it: unread messages in a heavy
// font, spam-marked ones in the warning colour, selected rows in the selection colours
// even without the focus. A row's state is read from its record through the row key.
#include "foundation/controls/CListCtrlExtra.h"

#include <QPixmap>

class CEmailFolderCache;
class EMAILDATA;

class CListCtrlViewRich : public CListCtrlExtra {
    Q_OBJECT
public:
    static constexpr int LEFT_MARGIN = 1;
    static constexpr int RIGHT_MARGIN = 6;
    static constexpr int OFFSET_INDENT = 12;
    static constexpr int CELL_TEXT_LIMIT = 800;

    explicit CListCtrlViewRich(QWidget* parent = nullptr);

    // The lists whose records the rows' keys name (none: no row is unread or spam-marked).
    void SetMessageSource(EMAILDATA* source) { m_messages = source; }
    // Rows whose item data is their row in this folder index (the folders window).
    void SetFolderSource(const CEmailFolderCache* folder) { m_folder = folder; }
    // The column of the read counts, where a tracked message not read yet gets the
    // warning picture (-1 for none).
    void SetReadCountColumn(int column, const QPixmap& warning)
    {
        m_readCountColumn = column;
        m_warning = warning;
    }
    // The picture drawn in a cell after the first column; null for none.
    QPixmap CellImage(int row, int column) const;
    // A column whose text starts 12 pixels further right (-1 for none).
    void SetOffsetColumn(int column) { m_offsetColumn = column; }
    int OffsetColumn() const { return m_offsetColumn; }
    // Rows of selected messages keep the selection colours without the focus.
    void SetShowSelectionAlways(bool always) { m_showSelectionAlways = always; }
    bool ShowSelectionAlways() const { return m_showSelectionAlways; }

    struct RowState {
        bool unread = false;
        bool spam = false;
    };
    RowState StateOfRow(int row) const;
    const QFont& HeavyFont() const { return m_heavyFont; }

private:
    EMAILDATA* m_messages = nullptr;
    const CEmailFolderCache* m_folder = nullptr;
    int m_readCountColumn = -1;
    QPixmap m_warning;
    int m_offsetColumn = -1;
    bool m_showSelectionAlways = true;
    QFont m_heavyFont;
};
