#pragma once
// The folder chooser that drops down under a box: a borderless tree of everything, the
// local folders and the user's folders. The selection is previewed in the owner box at
// once; the chooser accepts when the cursor has left both it and the owner box, or on a
// double click.
#include "mailui/CUserDefMailFolders.h"
#include "platform/WinTypes.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

class QTreeWidget;
class QTreeWidgetItem;

class CEmailBrowseFolder : public QDialog {
    Q_OBJECT
public:
    static constexpr int CURSOR_TIMER_MS = 100;

    explicit CEmailBrowseFolder(QWidget* parent = nullptr);

    // Before exec: the box it drops under (may be null), the top-left corner in screen
    // coordinates and the entry to select.
    void SetOwnerBox(QWidget* box) { m_ownerBox = box; }
    void SetPosition(const QPoint& topLeft) { m_position = topLeft; }
    void SetCurrentText(const QString& text) { m_text = text; }
    // After OK.
    QString GetResult(BOOL& userFolder) const;

    // The cursor check of the timer: accepts when the point is over neither window.
    void CheckCursor(const QPoint& globalCursor);
    QTreeWidget* Tree() const { return m_tree; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill();
    void OnSelectionChanged();
    void AcceptSelection();

    QTreeWidget* m_tree = nullptr;
    QPointer<QWidget> m_ownerBox;
    QPoint m_position;
    QString m_text;
    BOOL m_userFolder = FALSE;
    QTreeWidgetItem* m_userFoldersItem = nullptr;
    CUserDefMailFolders m_folders;
    QTimer m_cursorTimer;
};
