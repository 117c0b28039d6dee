// Fuzz entry point for the DNS reply reader: every input gives a result without reading
// past its end, and what it reads keeps to the limits of its fields.
#include "modules/mailhelper/DnsMessage.h"
#include "modules/mailhelper/MxLookup.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DnsReply reply;
    if (!DnsMessage::ParseReply(bytes, reply))
        return 0;
    for (const auto* section : {&reply.answers, &reply.authority})
        for (const DnsResourceRecord& record : *section)
            if (record.owner.size() > 255 || record.target.size() > 251)
                __builtin_trap();
    const std::vector<std::string> names = MxLookup::OrderExchangers(reply.answers);
    if (names.size() > reply.answers.size())
        __builtin_trap();
    return 0;
}
