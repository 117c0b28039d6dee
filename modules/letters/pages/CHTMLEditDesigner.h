#pragma once
// Reports an editor's events to its owner as posted 0x464 messages, so that the owner copies
// the edited content into the preview a moment later. Mouse moves (and the pointer entering
// or leaving) are not reported.
#include "platform/WinTypes.h"

#include <QObject>
#include <QPointer>

#include "foundation/html/CHtmlEditCtrl2.h"

class CHTMLEditDesigner : public QObject {
    Q_OBJECT
public:
    explicit CHTMLEditDesigner(QObject* parent = nullptr);
    ~CHTMLEditDesigner() override;

    // Watches the editor's input; FALSE for no editor.
    BOOL Attach(CHtmlEditCtrl2* editor);
    void SetOwner(QObject* owner) { m_owner = owner; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Report(LONG dispid);
    void Detach();

    QPointer<QObject> m_owner;
    QPointer<CHtmlEditCtrl2> m_editor;
};
