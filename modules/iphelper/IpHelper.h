#pragma once
// The one class of the DNS-server list module.
#include "modules/iphelper/AdapterRecord.h"
#include "modules/iphelper/IIpHelper.h"
#include "platform/ComObject.h"

#include <cstddef>

class IpHelper final : public ComObject<IIpHelper> {
public:
    explicit IpHelper(ComModule& module);

    HRESULT GetListOfDNS(VARIANT* a_vaList) override;

    // The adapters with an IPv4 address, loopback left out, in interface order: 0 with
    // *needed bytes of records filled in, or ERROR_INSUFFICIENT_BUFFER (records untouched)
    // when capacity (in bytes) is below *needed or records is NULL. Every adapter lists the
    // name servers of the resolver configuration, which Linux keeps for all of them.
    static DWORD GetAdapters(AdapterRecord* records, size_t capacity, size_t* needed);
};
