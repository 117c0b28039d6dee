/*
 * Ties an entry in the process-wide WindowTable to an object's lifetime: the constructor adds it
 * and keeps the id, the setters pass that id back to the table, and the destructor removes the
 * entry.
 */
#include "platform/WindowHandle.h"

#include "platform/WindowTable.h"

WindowHandle::WindowHandle(WindowProcedure procedure, const QString& title)
    : m_hwnd(WindowTable::Instance().Add(std::move(procedure), title))
{
}

WindowHandle::~WindowHandle()
{
    WindowTable::Instance().Remove(m_hwnd);
}

void WindowHandle::SetTitle(const QString& title)
{
    WindowTable::Instance().SetTitle(m_hwnd, title);
}

void WindowHandle::SetObject(QObject* object)
{
    WindowTable::Instance().SetObject(m_hwnd, object);
}

void WindowHandle::AcceptFromOtherProcesses(std::initializer_list<UINT> messages)
{
    WindowTable::Instance().SetAccepted(m_hwnd, messages);
}
