/*
 * Keeps the choice of visible message columns and the auto-size switch in the registry and derives
 * menus and default widths from them. Toggling, menu check marks and default widths read a
 * column's state through IsEmailColumnShown, so a missing value means the same default in each
 * place. A command chosen from the columns menu goes through EmailColumnsMenuId, and the id less
 * firstId is what ToggleEmailColumn takes. Nothing is cached, so a change counts from the next
 * read, but an open list has to be updated by the caller.
 */
#include "mailui/EmailColumns.h"

#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/Utilities.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "platform/Registry.h"
#include "platform/WideText.h"

#include <QMenu>

namespace {

// By column index 0..8: the title's language line, the default width, shown by default.
constexpr int kTitleLines[] = {327, 108, 234, 1419, 109, 117, 890, 110, 214};
// Shares its index with the title and default-shown arrays, so a new column needs an entry in all
// three and a higher EMAIL_COLUMN_COUNT.
constexpr int kDefaultWidths[] = {50, 120, 250, 120, 225, 50, 30, 135, 30};
constexpr bool kShownByDefault[] = {true, true, false, false, true, true, true, true, true};

constexpr int kDefaultSettingsLine = 914;
constexpr char kMenuIdProperty[] = "calvoroCommand";

// Value names count from 1, so index 0 is stored as "EmailCol_1".
QString ValueName(int index)
{
    return QStringLiteral("EmailCol_%1").arg(index + 1);
}

} // namespace

QString EmailColumnTitle(int index)
{
    return index >= 0 && index < EMAIL_COLUMN_COUNT ? LangLine(kTitleLines[index]) : QString();
}

int EmailColumnDefaultWidth(int index)
{
    return index >= 0 && index < EMAIL_COLUMN_COUNT ? kDefaultWidths[index] : 0;
}

bool IsEmailColumnShown(int index)
{
    if (index < 0 || index >= EMAIL_COLUMN_COUNT)
        return false;
    // A missing or damaged value (not a number) gives the default.
    QString stored;
    if (ReadRegString(Wide(ValueName(index)), stored, CALVORO_MAIN_KEY, HKEY_CURRENT_USER)) {
        bool number = false;
        const int value = stored.trimmed().toInt(&number);
        if (number)
            return value != 0;
    }
    return kShownByDefault[index];
}

void ToggleEmailColumn(int index)
{
    if (index >= 0 && index < EMAIL_COLUMN_COUNT) {
        // Flips the state in effect, not just the stored one: column 2 is hidden by default, so
        // its first toggle writes 1 even though no value existed.
        WriteRegInt(Wide(ValueName(index)), IsEmailColumnShown(index) ? 0 : 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        return;
    }
    if (index == EMAIL_COLUMNS_RESET) {
        HKEY key{};
        if (RegOpenKeyExW(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
            // Deleting the values, instead of writing the defaults, lets kShownByDefault decide
            // again.
            for (int column = 0; column < EMAIL_COLUMN_COUNT; ++column)
                RegDeleteValueW(key, Wide(ValueName(column)));
            RegCloseKey(key);
        }
        return;
    }
    PlayAlertBeep();
}

// With firstId 100 the columns get 100 to 108 and the reset command 109; 109 - 100 is 9, which
// ToggleEmailColumn takes as EMAIL_COLUMNS_RESET.
QMenu* BuildEmailColumnsMenu(QWidget* parent, int firstId)
{
    auto* menu = new QMenu(parent);
    for (int column = 0; column < EMAIL_COLUMN_COUNT; ++column) {
        QAction* action = menu->addAction(EmailColumnTitle(column));
        action->setCheckable(true);
        action->setChecked(IsEmailColumnShown(column));
        action->setProperty(kMenuIdProperty, firstId + column);
    }
    menu->addSeparator();
    menu->addAction(LangLine(kDefaultSettingsLine))->setProperty(kMenuIdProperty, firstId + EMAIL_COLUMNS_RESET);
    return menu;
}

int EmailColumnsMenuId(const QAction* action)
{
    if (action == nullptr)
        return -1;
    bool ok = false;
    // An action without the property, such as the separator, does not convert to a number and so
    // gives -1.
    const int id = action->property(kMenuIdProperty).toInt(&ok);
    return ok ? id : -1;
}

bool IsAutoSizeOn(const QString& autoSizeValue)
{
    return ReadRegInt(Wide(autoSizeValue), 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0;
}

void ResetColumnSizes(CListCtrlExtra* list)
{
    list->ResetColumnWidths();
}

void ToggleAutoSize(CListCtrlExtra* list, const QString& autoSizeValue, const std::function<void()>& notify)
{
    const bool wasOn = IsAutoSizeOn(autoSizeValue);
    // Written before notify runs, so that a callback which reads the setting sees the new value.
    WriteRegInt(Wide(autoSizeValue), wasOn ? 0 : 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    if (notify)
        notify();
    if (wasOn)
        list->SaveState();
}

void ShowColumnSizeMenu(CListCtrlExtra* list, const QString& autoSizeValue, const std::function<void()>& notify,
                        const QPoint& at)
{
    QMenu menu(list);
    QAction* reset = menu.addAction(LangLine(233));
    QAction* autoSize = menu.addAction(LangLine(235));
    autoSize->setCheckable(true);
    autoSize->setChecked(IsAutoSizeOn(autoSizeValue));
    // A dismissed menu returns null, which equals neither action, so nothing changes.
    QAction* chosen = menu.exec(at);
    if (chosen == reset)
        ResetColumnSizes(list);
    else if (chosen == autoSize)
        ToggleAutoSize(list, autoSizeValue, notify);
}

// Lists the widths in display order, starting with the state-image column. With default settings
// an ordinary folder gets 22, 50, 120, 225, 50, 30, 135, 30; a sent folder gets 22, 50, 120, 225,
// 50, 30, 135 and then 135, 30, 135.
std::vector<int> BuildDefaultEmailColumnWidths(bool sentFolder, bool draftsFolder)
{
    std::vector<int> widths{EMAIL_STATE_COLUMN_WIDTH};
    // Stops before column 8, which is added last and not for sent or drafts folders. Columns 2 and
    // 3 are left out for those two even when they are switched on.
    for (int column = 0; column < EMAIL_COLUMN_COUNT - 1; ++column) {
        if ((column == 2 || column == 3) && (sentFolder || draftsFolder))
            continue;
        if (IsEmailColumnShown(column))
            widths.push_back(kDefaultWidths[column]);
    }
    if (sentFolder) {
        // A missing value counts as 1, so the three extra columns are present unless the value is
        // set to 0.
        if (ReadRegDword(u"EmailFolder_CVOSent", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0)
            widths.insert(widths.end(), {135, 30, 135});
    } else if (!draftsFolder && IsEmailColumnShown(8)) {
        widths.push_back(kDefaultWidths[8]);
    }
    return widths;
}

void ApplyDefaultEmailColumnWidths(CListCtrlExtra* list, bool sentFolder, bool draftsFolder)
{
    list->SetColumnProportions(BuildDefaultEmailColumnWidths(sentFolder, draftsFolder), CListCtrlExtra::NO_FIXED_COLUMN);
    list->ResetColumnWidths();
}
