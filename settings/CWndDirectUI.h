#pragma once
// The task pane: a column of collapsible groups of links, drawn by the control itself in
// the desktop's highlight colours, with a vertical scroll bar when the groups are taller
// than the control. A click on a link sends the link's command to the window the pane
// sits in (commandPosted, delivered after the click has been handled).
#include "platform/WinTypes.h"
#include "settings/CDirectUIGroup.h"
#include "settings/ToolbarImages.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

#include <memory>
#include <vector>

class CDirectUIItem;
class QMenu;
class QScrollBar;

// c + f x (255 - c) for each of red, green and blue, truncated; unchanged unless 0 < f <= 1.
COLORREF LightenColor(COLORREF colour, double fraction);

class CWndDirectUI : public QWidget {
    Q_OBJECT
public:
    static constexpr int GROUP_GAP = 10;

    explicit CWndDirectUI(QWidget* parent = nullptr);
    ~CWndDirectUI() override;

    // Appends a group; its index.
    int AddGroup(const QString& caption);
    // Takes the item into the group; FALSE (and the caller keeps it) for a missing group.
    BOOL AddItem(int groupIndex, CDirectUIItem* item);
    // One group per sub-menu of menu, captioned with its title, with one link per item that
    // has a text (separators have none; the part from a tab on is dropped). Items of menu
    // itself that open no sub-menu give nothing. FALSE for no menu.
    BOOL BuildFromMenu(const QMenu* menu);
    // Takes the pictures of toolbarId, and each link the picture of its command. FALSE, and
    // the old pictures stay, when the program has no such toolbar.
    BOOL SetImageList(UINT toolbarId);
    void RemoveAllGroups();
    CDirectUIGroup* GetGroup(int index) const;
    int GetGroupCount() const { return int(m_groups.size()); }

    CDirectUIGroup* HotGroup() const { return m_hotGroup; }
    CDirectUIItem* HotItem() const { return m_hotItem; }
    QScrollBar* ScrollBar() const { return m_scrollBar; }
    const QList<QPixmap>& Images() const { return m_images; }
    DirectUIMetrics Metrics() const;

    // Sends command to the pane's window once the current event is done.
    void PostCommand(int command);

signals:
    void commandPosted(int command);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Places the groups and shows or hides the scroll bar as the content needs.
    void LayoutGroups();
    void Changed();
    void UpdateCursor();
    void OnScrollAction(int action);

    std::vector<std::unique_ptr<CDirectUIGroup>> m_groups;
    CDirectUIGroup* m_hotGroup = nullptr;
    CDirectUIItem* m_hotItem = nullptr;
    QList<QPixmap> m_images;
    QScrollBar* m_scrollBar = nullptr;
};
