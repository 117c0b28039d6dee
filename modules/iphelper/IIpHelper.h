#pragma once
// The DNS-server list module "Netrove.dll": the class IpHelper with its interface
// IIpHelper. Clients include only this header and create the object by its class id.
#include "platform/Unknown.h"
#include "platform/Variant.h"

constexpr GUID LIBID_NETROVELib = MakeGuid("652B6AFD-C25C-4928-AE4A-D659EB8E4ADD");
constexpr CLSID CLSID_IpHelper = MakeGuid("6C8C8ACF-FA6B-44AC-8D6B-96D09F94E760");

class IIpHelper : public IUnknown {
public:
    static constexpr GUID Id = MakeGuid("7DED534F-39C4-4CA3-AB1D-ACC1FA473EEA");

    // S_OK with the computer's DNS servers, in the order of the resolver configuration, as
    // an array of BSTR (VT_ARRAY | VT_BSTR, the caller's to clear); E_FAIL when there is no
    // network adapter besides loopback or the configuration names no server (a_vaList then
    // stays as the caller left it).
    virtual HRESULT GetListOfDNS(VARIANT* a_vaList) = 0;

protected:
    ~IIpHelper() = default;
};

constexpr IID IID_IIpHelper = IIpHelper::Id;
