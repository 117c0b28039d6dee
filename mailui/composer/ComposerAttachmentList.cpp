/*
 * Keeps the attached files as absolute paths in m_paths and treats the visible items as a copy of
 * it. Adding and removing change m_paths first and then call Refill, which rebuilds the items and
 * announces the new count.
 */
#include "mailui/composer/ComposerAttachmentList.h"

#include "foundation/Utilities.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QKeyEvent>

ComposerAttachmentList::ComposerAttachmentList(QWidget* parent)
    : QListWidget(parent)
{
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setIconSize(QSize(16, 16));
    setGridSize(QSize(220, 22));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { RemoveSelected(); });
}

QString ComposerAttachmentList::ItemText(const QString& path)
{
    const QFileInfo info(path);
    // The division drops the remainder and 1 is added, so an empty file shows 1 KB and one of 1024
    // bytes shows 2 KB.
    return QStringLiteral("%1 (%2 KB)").arg(info.fileName()).arg(info.size() / 1024 + 1);
}

ComposerAttachmentList::Added ComposerAttachmentList::AddAttachment(const QString& path)
{
    const QFileInfo info(path);
    // A folder fails this test too and is reported as Missing.
    if (!info.isFile())
        return Added::Missing;
    if (m_paths.contains(info.absoluteFilePath())) {
        PlayAlertBeep();
        return Added::Duplicate;
    }
    m_paths.append(info.absoluteFilePath());
    Refill();
    return Added::Yes;
}

void ComposerAttachmentList::RemoveSelected()
{
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return;
    // Only m_paths changes in this loop. Refill deletes the items that the selection points to, so
    // it must wait until the loop is done.
    for (QListWidgetItem* item : selected)
        m_paths.removeAll(item->data(Qt::UserRole).toString());
    Refill();
}

void ComposerAttachmentList::Refill()
{
    clear();
    static const QFileIconProvider icons;
    for (const QString& path : m_paths) {
        auto* item = new QListWidgetItem(icons.icon(QFileInfo(path)), ItemText(path), this);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
    }
    // The last file becomes current after a removal as well as after an addition.
    if (count() > 0) {
        QListWidgetItem* last = item(count() - 1);
        setCurrentItem(last);
        scrollToItem(last);
    }
    emit CountChanged(count());
}

void ComposerAttachmentList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        RemoveSelected();
        return;
    }
    QListWidget::keyPressEvent(event);
}
