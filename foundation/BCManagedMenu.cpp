/*
 * Records the appended items in a list and turns them into menu rows only when the menu is
 * tracked, leaving out commands last used too many days ago. The constructor loads the usage
 * string before anything is appended, because each new record looks up its last use there.
 * Tracking builds the rows from the records, and a command chosen under TPM_RETURNCMD is stamped
 * with the current time, after which the whole string is written back and the records are emptied.
 * Choosing the chevron row switches folding off and tracks again.
 */
#include "foundation/BCManagedMenu.h"

#include "foundation/RegistryAccess.h"
#include "foundation/Utilities.h"
#include "platform/CodePage.h"
#include "platform/WideText.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {
// The width of the "%015f" that UsageString writes: 45000.5 is stored as "00045000.500000", 15
// characters.
constexpr int kUsageNumberChars = 15;

// The leading bar, ten padded digits and the equals sign keep one id from matching inside another:
// 42 is looked up as "|0000000042=", which cannot be found within the entry for 142.
QString UsageKey(UINT id)
{
    return QString::asprintf("|%010d=", static_cast<int>(id));
}

double Now()
{
    return static_cast<double>(COleDateTime::GetCurrentTime());
}
} // namespace

BCManagedMenu::BCManagedMenu(const QString& valueName, const QString& subKey, int minimumVisible, int days,
                             QWidget* parent)
    : BCMenu(parent)
    , m_subKey(subKey)
    , m_valueName(valueName)
    , m_minimumVisible(minimumVisible)
    , m_days(std::clamp(days, 0, MAX_DAYS))
{
    if (m_valueName.isEmpty() || m_subKey.isEmpty())
        m_showAll = TRUE;
    else
        m_usage = GetRegString(Wide(m_valueName), Wide(m_subKey), HKEY_CURRENT_USER);
}

BCManagedMenu::~BCManagedMenu() = default;

int BCManagedMenu::HideAfterDaysSetting()
{
    const DWORD days = ReadRegDword(u"Tweak_hide_menu_itmes_after_days", DEFAULT_HIDE_DAYS, CALVORO_MAIN_KEY,
                                    HKEY_CURRENT_USER);
    // The bound is applied while the value is still unsigned, since a large DWORD cast to int
    // first would turn negative and slip under the limit.
    return static_cast<int>(std::min<DWORD>(days, MAX_DAYS));
}

double BCManagedMenu::ReadLastUse(UINT id) const
{
    const qsizetype at = m_usage.indexOf(UsageKey(id));
    // An unknown command starts halfway to the threshold, in whole days: with 25 days it counts as
    // used 12 days ago, so it shows at first and folds later if nobody chooses it.
    if (at < 0)
        return Now() - m_days / 2;
    const QString number = m_usage.mid(at + UsageKey(id).size(), kUsageNumberChars);
    const double value = WideStringToDouble(Wide(number));
    // A damaged entry counts as a very old date.
    return std::isfinite(value) ? value : 0.0;
}

BOOL BCManagedMenu::Record(UINT flags, UINT id, const QString& text, const QIcon& icon, BOOL alwaysShow,
                           QMenu* popup)
{
    Item item;
    item.lastUse = ReadLastUse(id);
    item.alwaysShow = alwaysShow;
    item.flags = flags;
    item.id = id;
    item.text = text;
    item.icon = icon;
    item.popup = popup;
    m_items.push_back(std::move(item));
    return TRUE;
}

BOOL BCManagedMenu::AppendItemW(UINT flags, UINT id, const QString& text, const QIcon& icon, BOOL alwaysShow)
{
    return Record(flags, id, text, icon, alwaysShow, nullptr);
}

BOOL BCManagedMenu::AppendBitmapItemW(UINT flags, UINT id, const QString& text, const QPixmap& bitmap,
                                      BOOL alwaysShow)
{
    return Record(flags, id, text, bitmap.isNull() ? QIcon() : QIcon(bitmap), alwaysShow, nullptr);
}

BOOL BCManagedMenu::AppendItemA(UINT flags, UINT id, const char* text, const QIcon& icon, BOOL alwaysShow)
{
    const WideString wide = CodePageToWide(text ? text : "");
    return AppendItemW(flags, id, QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size())), icon,
                       alwaysShow);
}

BOOL BCManagedMenu::AppendPopupW(const QString& text, QMenu* popup, const QIcon& icon)
{
    return Record(MF_POPUP, 0, text, icon, FALSE, popup);
}

int BCManagedMenu::ChangeFlag(UINT idOrPosition, UINT flags, UINT bit, UINT mask)
{
    int previous = -1;
    const auto change = [&](Item& item) {
        previous = (item.flags & bit) ? static_cast<int>(bit) : 0;
        // Only the bits in mask are taken from flags; the rest of the record's flags, such as
        // MF_POPUP, stay as they were even though flags may also carry MF_BYPOSITION.
        item.flags = (item.flags & ~mask) | (flags & mask);
    };
    // Positions count the records in the order they were appended, with separators, sub-menus and
    // folded commands included, so they can differ from the rows on screen. A position past the
    // end changes nothing and gives -1.
    if (flags & MF_BYPOSITION) {
        if (idOrPosition < m_items.size())
            change(m_items[idOrPosition]);
        return previous;
    }
    for (Item& item : m_items) {
        // Sub-menus are recorded with id 0, so a match on the id alone could reach them.
        if (item.id == idOrPosition && !(item.flags & (MF_SEPARATOR | MF_POPUP)))
            change(item);
    }
    return previous;
}

int BCManagedMenu::CheckMenuItem(UINT idOrPosition, UINT flags)
{
    return ChangeFlag(idOrPosition, flags, MF_CHECKED, MF_CHECKED);
}

int BCManagedMenu::EnableMenuItem(UINT idOrPosition, UINT flags)
{
    return ChangeFlag(idOrPosition, flags, MF_DISABLED, MF_DISABLED | MF_GRAYED);
}

int BCManagedMenu::MarkUsed(UINT id)
{
    const double now = Now();
    int count = 0;
    for (Item& item : m_items) {
        if (item.id == id) {
            item.lastUse = now;
            ++count;
        }
    }
    return count;
}

QString BCManagedMenu::UsageString() const
{
    QString usage;
    // Built from the current records alone: once this string is stored, an id that was saved
    // earlier but not appended this time is gone from it.
    for (const Item& item : m_items)
        usage += UsageKey(item.id) + QString::asprintf("%015f", item.lastUse);
    return usage;
}

bool BCManagedMenu::IsCommand(const Item& item) const
{
    return !(item.flags & (MF_SEPARATOR | MF_POPUP));
}

int BCManagedMenu::AgeInDays(const Item& item, double now) const
{
    // A last use 2.7 days back gives 2, and one several days in the future gives -1, which still
    // counts as recent. The clamp comes before the cast because a damaged date can give an age
    // that does not fit an int.
    const double age = std::trunc(now - item.lastUse);
    return static_cast<int>(std::clamp(age, -1.0, static_cast<double>(MAX_DAYS)));
}

bool BCManagedMenu::IsVisible(const Item& item, double now) const
{
    if (m_showAll || item.alwaysShow || !IsCommand(item))
        return true;
    // The comparison is strict: with a threshold of 20, a command aged 19 days shows and one aged
    // 20 folds away.
    return AgeInDays(item, now) < m_days;
}

void BCManagedMenu::AdjustDayThreshold(double now)
{
    if (m_minimumVisible <= 0)
        return;
    // With no more records than the minimum, separators and sub-menus counted in, folding is
    // switched off altogether.
    if (static_cast<int>(m_items.size()) <= m_minimumVisible) {
        m_showAll = TRUE;
        return;
    }
    if (m_showAll)
        return;
    // The smallest threshold at which the minimum (or every command) shows, found from
    // the sorted ages rather than by counting up one day at a time.
    int alwaysShown = 0;
    std::vector<int> ages;
    for (const Item& item : m_items) {
        if (!IsCommand(item))
            continue;
        if (item.alwaysShow)
            ++alwaysShown;
        else
            ages.push_back(AgeInDays(item, now));
    }
    const int needed = m_minimumVisible - alwaysShown;
    if (needed <= 0 || ages.empty())
        return;
    std::sort(ages.begin(), ages.end());
    // With a minimum of 5, two commands always shown and sorted ages 1, 4, 30 and 50, three more
    // are needed, so the third age, 30, decides. The threshold becomes 31 because an age must lie
    // below it to show. It is only ever raised here, never lowered.
    const int last = needed >= static_cast<int>(ages.size()) ? ages.back() : ages[needed - 1];
    m_days = std::max(m_days, last + 1);
}

void BCManagedMenu::BuildMenu()
{
    // Rows from an earlier build go first, or a second tracking would show them twice. The action
    // of a sub-menu belongs to that sub-menu, which this class does not own, so it is taken out
    // but not deleted.
    for (QAction* action : m_built) {
        removeAction(action);
        if (!action->menu())
            delete action;
    }
    m_built.clear();

    // One clock reading serves both the threshold and the visibility test. With two, a day
    // boundary between them could fold a command that the threshold was just raised to show.
    const double now = Now();
    AdjustDayThreshold(now);
    m_hasHidden = FALSE;
    bool lastWasSeparator = false;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        if (!IsVisible(item, now)) {
            m_hasHidden = TRUE;
            continue;
        }
        if (item.flags & MF_SEPARATOR) {
            // Drops a separator that would come first, follow another one or is the last record.
            // Folded commands leave lastWasSeparator alone, so two separators with only folded
            // commands between them shrink to one.
            if (lastWasSeparator || i + 1 == m_items.size() || m_built.empty())
                continue;
        }
        m_built.push_back(AppendODMenu(item.text, item.flags, item.id, item.icon, item.popup));
        lastWasSeparator = (item.flags & MF_SEPARATOR) != 0;
    }
    if (m_hasHidden) {
        const int height = style()->pixelMetric(QStyle::PM_IndicatorWidth) + 3;
        const QColor text = palette().color(QPalette::WindowText);
        // Position -1 appends the row. It is enabled and returns its id like a command, so no
        // ordinary item may use EXPAND_ITEM_ID.
        m_built.push_back(InsertDrawnItem(-1, EXPAND_ITEM_ID, MF_OWNERDRAW, QSize(60, height),
                                          [text](QPainter& painter, const QRect& item) {
                                              DrawChevrons(painter, item, text);
                                          }));
        m_built.back()->setText(QStringLiteral("V"));
    }
}

UINT BCManagedMenu::TrackPopupMenu(UINT flags, int x, int y, HWND window)
{
    BuildMenu();
    const UINT result = BCMenu::TrackPopupMenu(flags, x, y, window);
    // Without TPM_RETURNCMD the base class has already posted the choice and gives only TRUE, not
    // an id, so there is no command to stamp here.
    if (result == 0 || !(flags & TPM_RETURNCMD))
        return result;
    // With m_showAll set the next build folds nothing and adds no chevron row, so the call does
    // not come back here through the chevrons.
    if (result == EXPAND_ITEM_ID) {
        m_hasHidden = FALSE;
        m_showAll = TRUE;
        return TrackPopupMenu(flags, x, y, window);
    }
    MarkUsed(result);
    if (!m_valueName.isEmpty() && !m_subKey.isEmpty()) {
        m_usage = UsageString();
        WriteRegString(Wide(m_valueName), m_usage, Wide(m_subKey), HKEY_CURRENT_USER);
    }
    // Must follow UsageString, which reads these records. Items have to be appended again before
    // another showing.
    m_items.clear();
    return result;
}

int BCManagedMenu::ChevronCount(int width)
{
    // Worked widths: 25 gives 2 chevrons, 60 gives 3, 150 gives 5 (5 less 1, plus 1) and 300 gives
    // 6, where the wider step of 60 takes over.
    int n = width / 30;
    if (n == 0)
        n = 1;
    else if (n >= 10)
        n = width / 60;
    else if (n >= 4)
        n -= 1;
    return n + 1;
}

void BCManagedMenu::DrawChevrons(QPainter& painter, const QRect& item, const QColor& colour)
{
    const int count = ChevronCount(item.width());
    const int n = count - 1;
    const int y = item.top() + item.height() / 2;
    painter.setPen(colour);
    for (int c = 0; c < count; ++c) {
        // Chevrons stand 20 pixels apart, each 7 wide with its tip 3 pixels in. A row 120 wide
        // gets four, starting at 27, 47, 67 and 87, so their tips run from 30 to 90 and centre on
        // 60.
        const int x = item.left() + (item.width() - 20 * n) / 2 - 3 + 20 * c;
        painter.drawPoint(x, y);
        painter.drawLine(x + 1, y, x + 6, y);
        painter.drawLine(x + 1, y + 1, x + 5, y + 1);
        painter.drawLine(x + 2, y + 2, x + 4, y + 2);
        painter.drawPoint(x + 3, y + 3);
    }
}
