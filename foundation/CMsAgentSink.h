#pragma once
// Hears the character's notifications for one client and passes the completion of each
// request on to a window as a posted message: wParam the request id, lParam a
// MSAGENT_REQUEST_DONE record made with new, which the receiver deletes.
#include "foundation/IAgentNotifySink.h"
#include "platform/WindowMessages.h"

#include <atomic>

struct MSAGENT_REQUEST_DONE {
    int32_t requestId = 0;
    int32_t status = 0; // the request's HRESULT
    int32_t reserved = 0;
};
static_assert(sizeof(MSAGENT_REQUEST_DONE) == 12);

class CMsAgentSink final : public IAgentNotifySink {
public:
    // Made with a reference count of 1, held by the creator.
    CMsAgentSink() = default;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT RequestStart(long requestId) override;
    HRESULT RequestComplete(long requestId, long status) override;
    HRESULT Shown(long characterId, long cause) override;
    HRESULT Hidden(long characterId, long cause) override;
    HRESULT Idle(long characterId, BOOL start) override;

    // message 0: nothing is posted.
    void SetNotifyWindow(HWND window, UINT message);
    void PostNotify(long requestId, long status);

private:
    ~CMsAgentSink() = default;

    std::atomic<ULONG> m_references{1};
    HWND m_window = 0;
    UINT m_message = 0;
};
