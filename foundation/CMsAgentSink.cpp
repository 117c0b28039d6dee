/*
 * Turns request completions into posted messages and ignores the other notifications. The object
 * is reference counted and deletes itself when the last reference goes.
 */
#include "foundation/CMsAgentSink.h"

#include "platform/Messaging.h"

HRESULT CMsAgentSink::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    if (iid != IUnknown::Id && iid != IAgentNotifySink::Id)
        return E_NOINTERFACE;
    *object = static_cast<IAgentNotifySink*>(this);
    AddRef();
    return S_OK;
}

ULONG CMsAgentSink::AddRef()
{
    return ++m_references;
}

ULONG CMsAgentSink::Release()
{
    // The count is kept in a local because no member may be read after delete this.
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CMsAgentSink::RequestStart(long)
{
    return S_OK;
}

HRESULT CMsAgentSink::RequestComplete(long requestId, long status)
{
    PostNotify(requestId, status);
    return S_OK;
}

HRESULT CMsAgentSink::Shown(long, long)
{
    return S_OK;
}

HRESULT CMsAgentSink::Hidden(long, long)
{
    return S_OK;
}

HRESULT CMsAgentSink::Idle(long, BOOL)
{
    return S_OK;
}

void CMsAgentSink::SetNotifyWindow(HWND window, UINT message)
{
    m_window = window;
    m_message = message;
}

void CMsAgentSink::PostNotify(long requestId, long status)
{
    if (!m_window || m_message == 0 || !IsWindow(m_window))
        return;
    auto* record = new MSAGENT_REQUEST_DONE;
    record->requestId = int32_t(requestId);
    record->status = int32_t(status);
    // Once posted, the record belongs to the receiver; if posting fails nobody will get it, so it
    // is deleted here.
    if (!PostMessage(m_window, m_message, WPARAM(requestId), reinterpret_cast<LPARAM>(record)))
        delete record;
}
