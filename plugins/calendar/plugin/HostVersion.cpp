/*
 * Reads the main program's version text from the registry and compares it as a number with the
 * lowest one accepted; a missing or unreadable text becomes 0 and so counts as too old.
 */
#include "plugins/calendar/plugin/HostVersion.h"

#include "foundation/RegistryAccess.h"

#include <charconv>

double ParseHostVersion(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    double value = 0;
    // from_chars never looks at the locale: "4.9" is 4.9 under a comma locale too.
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value,
                                              std::chars_format::fixed);
    (void)end;
    // What follows the number is ignored: "5.2 beta" gives 5.2, "abc" gives 0.
    return error == std::errc() ? value : 0.0;
}

double ReadHostVersion()
{
    QString text;
    if (!ReadRegString(u"CURRENT_VERSION", text, CALVORO_MAIN_KEY, HKEY_CURRENT_USER))
        return 0.0;
    return ParseHostVersion(text);
}

bool IsHostVersionSupported()
{
    return ReadHostVersion() >= kRequiredHostVersion;
}
