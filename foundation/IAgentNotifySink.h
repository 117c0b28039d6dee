#pragma once
// What the character reports to the client that asked for a request: its start and its
// completion with the request's result.
#include "platform/Unknown.h"

class IAgentNotifySink : public IUnknown {
public:
    static constexpr GUID Id = MakeGuid("00D18159-8466-11D0-AC63-00C04FD97575");

    virtual HRESULT RequestStart(long requestId) = 0;
    virtual HRESULT RequestComplete(long requestId, long status) = 0;
    virtual HRESULT Shown(long characterId, long cause) = 0;
    virtual HRESULT Hidden(long characterId, long cause) = 0;
    virtual HRESULT Idle(long characterId, BOOL start) = 0;

protected:
    ~IAgentNotifySink() = default;
};
