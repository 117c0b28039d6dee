/*
 * Lets the user compose the tray menu by moving entries between a list of available items and the
 * list of current ones. The lists hold only texts: FillLists turns stored commands into texts, and
 * OnApply matches the texts back to commands, so both must get the same wording from
 * TrayMenu::TextOfCommand. Buttons and double clicks all arrive in OnCommand. Edits stay in the
 * widgets until OnApply writes them, whereas the defaults are restored in the store at once.
 */
#include "settings/general/CSetupOgolneTray.h"

#include "foundation/BCManagedMenu.h"
#include "foundation/CBusyCursor.h"
#include "foundation/RegistryAccess.h"
#include "foundation/Utilities.h"
#include "foundation/controls/CTrackLookButton.h"
#include "settings/general/PageControls.h"
#include "settings/general/TrayMenuItems.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The order of the available list after its separator.
constexpr UINT kAvailableOrder[] = {TrayMenu::ID_TELL_FRIENDS, TrayMenu::ID_MAIL_AUTHOR, TrayMenu::ID_ABOUT,
                                    TrayMenu::ID_EXIT,         TrayMenu::ID_CUSTOMIZE,    TrayMenu::ID_CHECK_NOW,
                                    TrayMenu::ID_EXTERNAL_READER};
// The order in which an entry's text is matched back to its command.
constexpr UINT kMatchOrder[] = {TrayMenu::ID_SEPARATOR,   TrayMenu::ID_TELL_FRIENDS, TrayMenu::ID_MAIL_AUTHOR,
                                TrayMenu::ID_ABOUT,       TrayMenu::ID_EXIT,         TrayMenu::ID_CHECK_NOW,
                                TrayMenu::ID_CUSTOMIZE,   TrayMenu::ID_EXTERNAL_READER};
// Starting value of the search in OnApply; it remains when no text matches.
constexpr UINT kNoCommand = UINT(-1);

// Compares the start of each entry without regard to case, so an entry that merely begins with the
// text counts as a hit too.
bool ListHasPrefix(const QListWidget* list, const QString& text)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text().startsWith(text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
} // namespace

CSetupOgolneTray::CSetupOgolneTray(QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
{
    SetApplyButton(ID_APPLY);
    QWidget* caption = AddPageCaption(QStringLiteral("$905 Customize tray menu"), QStringLiteral("1182"));

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("1028"));
    auto* availableLabel = new QLabel(QStringLiteral("$907 Available menu items:"), group);
    availableLabel->setObjectName(QStringLiteral("1220"));
    auto* currentLabel = new QLabel(QStringLiteral("$908 Current menu items:"), group);
    currentLabel->setObjectName(QStringLiteral("1221"));
    m_available = new QListWidget(group);
    m_available->setObjectName(QString::number(ID_AVAILABLE));
    m_current = new QListWidget(group);
    m_current->setObjectName(QString::number(ID_CURRENT));
    availableLabel->setBuddy(m_available);
    currentLabel->setBuddy(m_current);
    CTrackLookButton* add = NewIconButton(group, ID_ADD, "$909 Add ", 8020, 20, 13);
    CTrackLookButton* remove = NewIconButton(group, ID_REMOVE, "$910 Remove", 8019, 20, 13);
    CTrackLookButton* defaults = NewIconButton(group, ID_DEFAULTS, "$914 Default settings", 8004, 20, 16);
    CTrackLookButton* up = NewIconButton(group, ID_UP, "$912 Move up", 8024, 15, 11);
    CTrackLookButton* down = NewIconButton(group, ID_DOWN, "$913 Move down", 8023, 15, 11);
    // A double click takes the same path as the button, so both end in the same handler and reach
    // the base page.
    connect(m_available, &QListWidget::itemDoubleClicked, this, [this] { OnCommand(ID_ADD); });
    connect(m_current, &QListWidget::itemDoubleClicked, this, [this] { OnCommand(ID_REMOVE); });

    auto* leftButtons = new QHBoxLayout;
    leftButtons->addWidget(add);
    leftButtons->addWidget(defaults);
    leftButtons->addStretch(1);
    auto* rightButtons = new QHBoxLayout;
    rightButtons->addWidget(remove);
    rightButtons->addWidget(up);
    rightButtons->addWidget(down);
    rightButtons->addStretch(1);
    auto* lists = new QGridLayout(group);
    lists->addWidget(availableLabel, 0, 0);
    lists->addWidget(currentLabel, 0, 1);
    lists->addWidget(m_available, 1, 0);
    lists->addWidget(m_current, 1, 1);
    lists->addLayout(leftButtons, 2, 0);
    lists->addLayout(rightButtons, 2, 1);
    lists->setRowStretch(1, 1);

    QPushButton* apply = AddApplyButton();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(group, 1);
    layout->addWidget(apply, 0, Qt::AlignRight);
}

void CSetupOgolneTray::OnInitDialog()
{
    // The lists are filled before the snapshot so that it describes the stored menu.
    FillLists();
    TakeSnapshot();
}

// Describes the current list for the base page, since this page names no tracked controls. Order
// and repeated separators count: entries A and B give "A\nB\n", and swapping them gives a
// different text. The available list is left out, as it does not affect what is saved.
QString CSetupOgolneTray::GetExtraState() const
{
    QString state;
    for (int row = 0; row < m_current->count(); ++row)
        state += m_current->item(row)->text() + u'\n';
    return state;
}

void CSetupOgolneTray::FillLists()
{
    m_available->clear();
    m_current->clear();
    CreateRegKey(HKEY_CURRENT_USER, TrayMenu::KeyName().c_str());
    for (UINT id : TrayMenu::ReadCommands())
        m_current->addItem(TrayMenu::TextOfCommand(id));
    // The separator is added first and without a test, so it is always row 0 of this list; OnAdd
    // depends on that.
    m_available->addItem(TrayMenu::TextOfCommand(TrayMenu::ID_SEPARATOR));
    // An entry already in the menu is not offered again, which keeps each command from being added
    // twice. A new command needs a place in this order and also in kMatchOrder, or OnApply could
    // not match its text.
    for (UINT id : kAvailableOrder) {
        const QString text = TrayMenu::TextOfCommand(id);
        if (!ListHasPrefix(m_current, text))
            m_available->addItem(text);
    }
}

void CSetupOgolneTray::OnCommand(int id)
{
    switch (id) {
    case ID_ADD:
        OnAdd();
        break;
    case ID_REMOVE:
        OnRemove();
        break;
    case ID_UP:
        OnMove(-1);
        break;
    case ID_DOWN:
        OnMove(1);
        break;
    case ID_DEFAULTS:
        OnDefaults();
        break;
    default:
        break;
    }
    // Passed on after the lists have changed, so the base page meets the new state.
    CSetupModalPage::OnCommand(id);
}

void CSetupOgolneTray::OnAdd()
{
    const int row = m_available->currentRow();
    // Nothing is selected, so there is nothing to add; the beep is the only response.
    if (row < 0) {
        PlayAlertBeep();
        return;
    }
    m_current->addItem(m_available->item(row)->text());
    // The separator stays available: the menu may hold any number of them.
    if (row > 0) {
        // takeItem hands the item over to the caller, so it has to be deleted here. Because row is
        // above 0, row - 1 is a valid row, at the lowest the separator.
        delete m_available->takeItem(row);
        m_available->setCurrentRow(row - 1);
    }
    m_available->setFocus();
}

void CSetupOgolneTray::OnRemove()
{
    const int row = m_current->currentRow();
    if (row < 0) {
        PlayAlertBeep();
        return;
    }
    // The text is copied before the item is deleted below.
    const QString text = m_current->item(row)->text();
    // A removed separator is dropped because the available list still has its own. Other entries
    // go to the end of that list, not back to their place in kAvailableOrder.
    if (text != TrayMenu::TextOfCommand(TrayMenu::ID_SEPARATOR))
        m_available->addItem(text);
    delete m_current->takeItem(row);
    // Selects the entry above the removed one: after row 2 comes row 1. After row 0 the new first
    // entry is taken, or none if the list is now empty.
    m_current->setCurrentRow(row > 0 ? row - 1 : (m_current->count() > 0 ? 0 : -1));
    m_current->setFocus();
}

void CSetupOgolneTray::OnMove(int step)
{
    const int row = m_current->currentRow();
    const int target = row + step;
    // The test of row is needed beside those of target: with no selection, row is -1 and a step
    // down would give target 0, which looks valid.
    if (row < 0 || target < 0 || target >= m_current->count()) {
        PlayAlertBeep();
        return;
    }
    QListWidgetItem* item = m_current->takeItem(row);
    // The target also fits the list shortened by one. Moving B down in A, B, C leaves A, C, and
    // inserting at 2 gives A, C, B. The list takes the item back, so nothing is deleted.
    m_current->insertItem(target, item);
    m_current->setCurrentRow(target);
}

void CSetupOgolneTray::OnDefaults()
{
    // Acts on the store at once, without waiting for Apply, and unsaved changes in the lists are
    // lost.
    DeleteRegKey(HKEY_CURRENT_USER, TrayMenu::KeyName().c_str());
    // Building a menu on the missing key stores the default list.
    BCManagedMenu menu(QString(), QString(), 0, BCManagedMenu::DEFAULT_HIDE_DAYS);
    // The menu is needed only for that side effect and goes away with this function; the lists are
    // then read afresh from the store.
    AppendTrayMenuItems(menu, QPixmap(), false, false);
    FillLists();
    // The defaults are already stored, so they become the new starting point for comparison.
    TakeSnapshot();
}

BOOL CSetupOgolneTray::OnApply()
{
    CBusyCursor busy(this);
    std::vector<UINT> ids;
    for (int row = 0; row < m_current->count(); ++row) {
        const QString text = m_current->item(row)->text();
        UINT found = kNoCommand;
        // The whole text must match here, case included, unlike the prefix test in FillLists. The
        // first match in kMatchOrder wins.
        for (UINT id : kMatchOrder) {
            if (text == TrayMenu::TextOfCommand(id)) {
                found = id;
                break;
            }
        }
        if (found == kNoCommand)
            PlayAlertBeep();
        ids.push_back(found);
    }
    // The ids are written in the order of the list, which is how a move up or down reaches the
    // menu.
    const BOOL saved = TrayMenu::WriteCommands(ids);
    busy.Restore();
    return ReportSaved(saved != FALSE);
}

BOOL CSetupOgolneTray::ApplyOnOk()
{
    return PostApplyCommand();
}
