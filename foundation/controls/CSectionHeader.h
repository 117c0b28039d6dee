#pragma once
// A bold caption with a small triangle and a separator line. A click folds away the group
// of controls below it (up to the section-end control) and moves the rest of the window up,
// shrinking the window; another click unfolds it. The window's controls are placed by
// position, not by a layout.
#include "platform/WinTypes.h"

#include <QHash>
#include <QPointer>
#include <QLabel>

class CSeparatorLine;

// It is a label, so that the language table translates a text reference in its caption.
class CSectionHeader : public QLabel {
    Q_OBJECT
public:
    explicit CSectionHeader(const QString& caption, QWidget* parent);

    void SetCaption(const QString& caption);
    QString GetCaption() const { return text(); }
    // The control (by its id, the object name) that starts below the section.
    void SetSectionEnd(int controlId);
    // The message announced on each click; -1 (the default) announces nothing.
    void SetNotifyMessage(UINT message) { m_notifyMessage = message; }
    BOOL IsCollapsed() const { return m_collapsed; }
    int GetSectionHeight() const { return m_sectionHeight; }
    void Collapse();
    void Expand();

    CSeparatorLine* Separator() const { return m_separator; }

signals:
    // Emitted from the event loop after each click: folding is 1 when the click was to
    // fold the section, 0 when it was to unfold it.
    void NotifyMessage(UINT message, LPARAM folding);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The top of the first control below the section, in the parent's coordinates.
    int SectionEnd() const;
    void ComputeSectionHeight();
    void PlaceSeparator();
    void MoveControls(const QHash<QWidget*, QRect>& moves, int parentHeightChange);

    // The caption the separator was placed for.
    QString m_placedFor;
    CSeparatorLine* m_separator = nullptr;
    QHash<QWidget*, int> m_folded;
    BOOL m_collapsed = FALSE;
    UINT m_notifyMessage = UINT(-1);
    int m_sectionEndId = 0;
    int m_sectionHeight = 0;
};
