// Fuzz target: received HTML through every HTML operation of the mail helper.
#include "modules/mailhelper/HtmlReferenceBlocker.h"
#include "modules/mailhelper/HtmlScriptBlocker.h"
#include "modules/mailhelper/HtmlTagStripper.h"
#include "modules/mailhelper/HtmlTextMarkup.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    // The parity of the input length chooses the flag, so both modes get exercised and a given
    // input takes the same path on each replay.
    HtmlTagStripper::StripTags(html, size % 2 == 0);
    HtmlScriptBlocker::BlockScripts(html);
    // The note contains double quotes, which must not break the markup it lands in.
    HtmlReferenceBlocker::BlockReferences(html, "blocked \"note\"");
    HtmlTextMarkup::AddHrefsToUrls(html);
    HtmlTextMarkup::PlainTextToFragment(html);
    return 0;
}
