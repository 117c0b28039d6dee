/*
 * Shows a small frameless folder tree beside an owner box and writes each selected name into that
 * box at once. Showing it rebuilds the tree, selects the entry matching m_text and starts a timer
 * that polls the cursor. A double click, or the cursor leaving both windows, ends in
 * AcceptSelection, which stores the choice that GetResult then hands out.
 */
#include "mailui/CEmailBrowseFolder.h"

#include "foundation/LangLine.h"
#include "mailui/FolderChoice.h"

#include <QCursor>
#include <QLineEdit>
#include <QComboBox>
#include <QTreeWidget>
#include <QVBoxLayout>

CEmailBrowseFolder::CEmailBrowseFolder(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_tree(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("CEmailBrowseFolder"));
    m_tree->setObjectName(QStringLiteral("1012"));
    m_tree->setHeaderHidden(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    resize(220, 200);
    // The folders are loaded once here, while the tree is rebuilt from them at every showing.
    m_folders.Load();
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CEmailBrowseFolder::OnSelectionChanged);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &CEmailBrowseFolder::AcceptSelection);
    m_cursorTimer.setInterval(CURSOR_TIMER_MS);
    connect(&m_cursorTimer, &QTimer::timeout, this, [this] { CheckCursor(QCursor::pos()); });
}

void CEmailBrowseFolder::Fill()
{
    // Clearing deletes all items, so m_userFoldersItem is invalid until it is set again below.
    m_tree->clear();
    const std::vector<QIcon>& icons = CreateFolderImageList();
    QTreeWidgetItem* selected = nullptr;
    auto add = [&](QTreeWidgetItem* parent, const QString& text, int image) {
        auto* item = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(m_tree, {text});
        item->setIcon(0, icons[size_t(image)]);
        if (text == m_text)
            selected = item;
        return item;
    };
    QTreeWidgetItem* everything = add(nullptr, FolderChoiceEverything(), 0);
    QTreeWidgetItem* local = add(everything, LangLine(1361), 0);
    add(local, LangLine(1360), 6);
    add(local, LangLine(1362), 1);
    add(local, LangLine(1363), 2);
    add(local, LangLine(1364), 3);
    m_userFoldersItem = add(everything, LangLine(1378), 4);
    // A user folder that matches m_text wins over a fixed entry with the same name.
    QTreeWidgetItem* userMatch = nullptr;
    m_folders.InsertIntoTree(m_userFoldersItem, icons[4], m_text, &userMatch);
    if (userMatch != nullptr)
        selected = userMatch;
    everything->setExpanded(true);
    local->setExpanded(true);
    m_userFoldersItem->setExpanded(true);
    // This triggers OnSelectionChanged, which writes the name to the owner box. Without a match
    // nothing is selected here.
    if (selected != nullptr)
        m_tree->setCurrentItem(selected);
}

void CEmailBrowseFolder::showEvent(QShowEvent* event)
{
    Fill();
    move(m_position);
    m_cursorTimer.start();
    QDialog::showEvent(event);
}

void CEmailBrowseFolder::OnSelectionChanged()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // The current item can be null, and the owner box may have been destroyed while the chooser
    // was open.
    if (item == nullptr || m_ownerBox.isNull())
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(m_ownerBox.data()))
        edit->setText(item->text(0));
    else if (auto* combo = qobject_cast<QComboBox*>(m_ownerBox.data()))
        combo->setEditText(item->text(0));
    else
        m_ownerBox->setWindowTitle(item->text(0));
}

void CEmailBrowseFolder::CheckCursor(const QPoint& globalCursor)
{
    // Closing by Escape does not stop the timer, so a later tick can find the window hidden and
    // must not accept anything.
    if (!isVisible())
        return;
    const bool overChooser = frameGeometry().contains(globalCursor);
    bool overOwner = false;
    if (!m_ownerBox.isNull())
        overOwner = QRect(m_ownerBox->mapToGlobal(QPoint(0, 0)), m_ownerBox->size()).contains(globalCursor);
    // The owner box counts as inside, so the cursor may rest on either. A tick that finds it over
    // neither accepts the selection rather than cancelling.
    if (!overChooser && !overOwner)
        AcceptSelection();
}

void CEmailBrowseFolder::AcceptSelection()
{
    // Stopped first, so that no further tick accepts a second time.
    m_cursorTimer.stop();
    QTreeWidgetItem* item = m_tree->currentItem();
    const QString text = item ? item->text(0) : QString();
    // Without a selection the dialog is rejected, and m_text and m_userFolder keep their earlier
    // values.
    if (text.isEmpty()) {
        reject();
        return;
    }
    // Only direct children of the user-folders item count as user folders; that heading itself
    // gives FALSE.
    m_userFolder = item->parent() == m_userFoldersItem ? TRUE : FALSE;
    m_text = text;
    accept();
}

QString CEmailBrowseFolder::GetResult(BOOL& userFolder) const
{
    userFolder = m_userFolder;
    return m_text;
}
