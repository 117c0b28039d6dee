#pragma once
// One page of a resizable sheet: its tab caption and the hooks the sheet calls when the
// page is shown or left.
#include "platform/WinTypes.h"

#include <QWidget>

class CResizablePage : public QWidget {
    Q_OBJECT
public:
    explicit CResizablePage(const QString& caption = QString(), QWidget* parent = nullptr);

    QString GetCaption() const { return m_caption; }
    void SetCaption(const QString& caption) { m_caption = caption; }

    // The page becomes the shown one.
    virtual BOOL OnSetActive();
    // The page is about to be left; FALSE keeps it shown (its input is not valid yet).
    virtual BOOL OnKillActive();

private:
    QString m_caption;
};
