#pragma once
// A pop-up menu that folds away the commands the user has not chosen for a number of days
// and shows a row of chevrons instead; choosing the chevrons opens the same menu with
// every command. When each command was last chosen is kept in the registry, one string
// per menu: "|%010d=%015f" per item (command id, OLE date of the last use).
//
// A managed menu is made for one showing: append the items, TrackPopupMenu, destroy.
#include "foundation/BCMenu.h"
#include "platform/COleDateTime.h"

#include <QIcon>

#include <vector>

class BCManagedMenu : public BCMenu {
public:
    static constexpr UINT EXPAND_ITEM_ID = 60000;
    // The largest day threshold: ages are counted up to this many days, so a damaged
    // usage entry cannot push the threshold without end.
    static constexpr int MAX_DAYS = 100000;
    static constexpr int DEFAULT_HIDE_DAYS = 20;

    // Without a value name or sub-key every command shows and no usage is read or kept.
    BCManagedMenu(const QString& valueName, const QString& subKey, int minimumVisible, int days,
                  QWidget* parent = nullptr);
    ~BCManagedMenu() override;

    // Each records an item (it goes into the menu when the menu is tracked) with its last
    // use from the usage string; an id the string lacks counts as used days / 2 days ago.
    // Separators take MF_SEPARATOR. Each gives TRUE.
    BOOL AppendItemW(UINT flags, UINT id, const QString& text, const QIcon& icon = {}, BOOL alwaysShow = FALSE);
    BOOL AppendBitmapItemW(UINT flags, UINT id, const QString& text, const QPixmap& bitmap, BOOL alwaysShow = FALSE);
    BOOL AppendItemA(UINT flags, UINT id, const char* text, const QIcon& icon = {}, BOOL alwaysShow = FALSE);
    // A sub-menu (MF_POPUP); always shown. The sub-menu is not owned.
    BOOL AppendPopupW(const QString& text, QMenu* popup, const QIcon& icon = {});

    // With MF_BYPOSITION the record at that position, else every record with the id: sets
    // or clears MF_CHECKED (MF_DISABLED and MF_GRAYED) as the flags say. Gives the previous
    // MF_CHECKED (MF_DISABLED) bit of the last record changed, -1 when none matched.
    int CheckMenuItem(UINT idOrPosition, UINT flags);
    int EnableMenuItem(UINT idOrPosition, UINT flags);
    // The last use of every record with the id becomes now; gives the number of records.
    int MarkUsed(UINT id);

    // Builds the menu and tracks it. With TPM_RETURNCMD the chevrons re-open it with every
    // command, and the command chosen is recorded in the usage string.
    UINT TrackPopupMenu(UINT flags, int x, int y, HWND window);

    QString UsageString() const;
    int DayThreshold() const { return m_days; }
    BOOL HasHidden() const { return m_hasHidden; }

    // The days after which unused commands fold away: "Tweak_hide_menu_itmes_after_days"
    // (REG_DWORD, default 20), bounded to 0..MAX_DAYS.
    static int HideAfterDaysSetting();
    // Chevrons in an expand row of the width.
    static int ChevronCount(int width);
    static void DrawChevrons(QPainter& painter, const QRect& item, const QColor& colour);

protected:
    struct Item {
        double lastUse = 0.0;
        BOOL alwaysShow = FALSE;
        UINT flags = 0;
        UINT id = 0;
        QString text;
        QIcon icon;
        QMenu* popup = nullptr;
    };

    void BuildMenu();
    int BuiltCount() const { return static_cast<int>(m_built.size()); }

private:
    BOOL Record(UINT flags, UINT id, const QString& text, const QIcon& icon, BOOL alwaysShow, QMenu* popup);
    double ReadLastUse(UINT id) const;
    bool IsCommand(const Item& item) const;
    int AgeInDays(const Item& item, double now) const;
    bool IsVisible(const Item& item, double now) const;
    void AdjustDayThreshold(double now);
    int ChangeFlag(UINT idOrPosition, UINT flags, UINT bit, UINT mask);

    QString m_subKey;
    QString m_valueName;
    QString m_usage;
    int m_minimumVisible;
    BOOL m_showAll = FALSE;
    BOOL m_hasHidden = FALSE;
    int m_days;
    std::vector<Item> m_items;
    std::vector<QAction*> m_built;
};
