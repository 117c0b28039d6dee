// Fuzz target: a response as the service could send it, through the envelope and into
// every frame the library reads. Nothing may crash, read past the data or allocate
// beyond what the data can hold.
#include "online/CCrashReportFrame.h"
#include "online/CFrameEnvelope.h"
#include "online/CRecoverPasswordFrame.h"
#include "online/CStopTrackingEmailsFrame.h"
#include "online/CTrackEmailFrame.h"
#include "online/CTrackedEmailsFrame.h"
#include "online/CUserDetailsFrame.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {
template <typename Frame>
void ReadAndWriteBack(const std::string& fieldText)
{
    CFieldBuffer reading;
    reading.Attach(fieldText.data(), int(fieldText.size()));
    reading.ReadInt();
    Frame frame;
    frame.Deserialize(reading);
    CFieldBuffer writing;
    frame.Serialize(writing);
    std::string sealed;
    CFrameEnvelope::Seal(std::string(writing.GetData(), size_t(writing.GetLength())), CFrameEnvelope::COMPRESS_AUTOMATIC,
                         sealed);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view received(reinterpret_cast<const char*>(data), size);
    CFrameEnvelope::EndsWithMarker(received);
    std::string fieldText;
    // The raw bytes as a field text too, so that the field reader sees every input.
    for (const bool opened : {CFrameEnvelope::Open(received, fieldText), false}) {
        if (!opened)
            fieldText.assign(received);
        ReadAndWriteBack<CFrame>(fieldText);
        ReadAndWriteBack<CTrackedEmailsFrame>(fieldText);
        ReadAndWriteBack<CUserDetailsFrame>(fieldText);
        ReadAndWriteBack<CTrackEmailFrame>(fieldText);
        ReadAndWriteBack<CStopTrackingEmailsFrame>(fieldText);
        ReadAndWriteBack<CRecoverPasswordFrame>(fieldText);
        ReadAndWriteBack<CCrashReportFrame>(fieldText);
    }
    return 0;
}
