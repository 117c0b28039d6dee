/*
 * Fetches a numbered text from the update site and decides whether this user is to see it. Fetch
 * downloads it and has Parse split number from text; a caller then hands the result to
 * TakeForShowing, which compares the number with the one in the registry and stores the new one.
 */
#include "upgrade/wizard/CustomMessage.h"

#include "upgrade/CWebGrab.h"

#include "foundation/RegistryAccess.h"
#include "foundation/http/UpdateSource.h"
#include "platform/CodePage.h"

namespace LiveUpdate::CustomMessage {
namespace {
constexpr qsizetype kNumberLength = 3;
// The number and the line break after it.
constexpr qsizetype kTextStart = 5;
constexpr const char16_t* kStoredNumber = u"UPGRADE_custom_message_dont_show";

std::optional<Message> FetchOne(CWebGrab& grab, const QString& path)
{
    std::string bytes;
    if (!grab.GetFile(UpdateSource::Site() + path, bytes, QString(), nullptr, nullptr, QString(), 0, 0))
        return std::nullopt;
    return Parse(FromSystemCodePage(bytes));
}
} // namespace

std::optional<Message> Parse(const QString& fetched)
{
    // Has to come before the loop, which reads three characters without checking the length.
    if (fetched.size() < kNumberLength)
        return std::nullopt;
    for (qsizetype i = 0; i < kNumberLength; ++i) {
        if (fetched[i] < u'0' || fetched[i] > u'9')
            return std::nullopt;
    }
    // A message may be no more than its number: nothing lies beyond it to show.
    return Message{fetched.left(kNumberLength), fetched.size() > kTextStart ? fetched.mid(kTextStart) : QString()};
}

std::optional<Message> Fetch(const QString& languageName)
{
    CWebGrab grab;
    grab.SetForceReload(TRUE);
    ApplyProxySettings(grab);
    const QString generic = QString::fromLatin1(kSitePath);
    std::optional<Message> message;
    if (languageName != u"ENGLISH"_qs)
        message = FetchOne(grab, generic + u'_' + languageName);
    // A failed download and a text without its three digits both leave message empty, so either
    // one leads on to the generic file.
    if (!message)
        message = FetchOne(grab, generic);
    return message;
}

bool TakeForShowing(const Message& message)
{
    QString stored;
    const bool known = ReadRegString(kStoredNumber, stored, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    if (known && stored == message.number)
        return false;
    // Stored before the caller shows the text, so the number counts as seen even if the display is
    // cut short.
    WriteRegString(kStoredNumber, message.number, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    return known;
}

} // namespace LiveUpdate::CustomMessage
