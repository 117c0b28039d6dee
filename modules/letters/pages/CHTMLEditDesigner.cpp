/*
 * Watches one editor through event filters and turns its key and mouse events into messages for
 * the owner. Attach puts the filter on the editor and its child widgets, eventFilter maps an input
 * event to an engine event id, and Report posts it. The input itself still goes on to the editor.
 */
#include "modules/letters/pages/CHTMLEditDesigner.h"

#include "foundation/html/CHtmlEditCtrl2.h"
#include "modules/letters/pages/LetterEditorEvent.h"

#include <QChildEvent>
#include <QCoreApplication>

CHTMLEditDesigner::CHTMLEditDesigner(QObject* parent)
    : QObject(parent)
{
}

CHTMLEditDesigner::~CHTMLEditDesigner()
{
    Detach();
}

void CHTMLEditDesigner::Detach()
{
    if (!m_editor)
        return;
    m_editor->removeEventFilter(this);
    for (QObject* child : m_editor->children())
        child->removeEventFilter(this);
}

BOOL CHTMLEditDesigner::Attach(CHtmlEditCtrl2* editor)
{
    // The former editor loses its filters first, so no two editors report here at once; a null
    // editor just detaches.
    Detach();
    m_editor = editor;
    if (!editor)
        return FALSE;
    editor->installEventFilter(this);
    // The engine's render widget receives the input.
    for (QObject* child : editor->children())
        if (child->isWidgetType())
            child->installEventFilter(this);
    return TRUE;
}

bool CHTMLEditDesigner::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    // A render widget created after Attach needs the filter too, or its input would go unnoticed.
    case QEvent::ChildAdded:
        if (watched == m_editor)
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
                child->installEventFilter(this);
        break;
    case QEvent::KeyPress: Report(LetterEditorEvent::DISPID_KEYDOWN); break;
    case QEvent::KeyRelease: Report(LetterEditorEvent::DISPID_KEYUP); break;
    case QEvent::MouseButtonPress: Report(LetterEditorEvent::DISPID_MOUSEDOWN); break;
    case QEvent::MouseButtonRelease: Report(LetterEditorEvent::DISPID_MOUSEUP); break;
    case QEvent::MouseButtonDblClick: Report(LetterEditorEvent::DISPID_CLICK); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void CHTMLEditDesigner::Report(LONG dispid)
{
    // The filter runs before the editor handles the input; posting makes the owner react only
    // afterwards. Qt's event queue owns the event.
    if (m_owner)
        QCoreApplication::postEvent(m_owner, new LetterEditorEvent(dispid));
}
