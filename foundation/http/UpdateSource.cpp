/*
 * Reads the update site and publisher key from the current user's settings; a missing or blank
 * value gives the built-in default.
 */
#include "foundation/http/UpdateSource.h"

#include "foundation/RegistryAccess.h"

namespace {
QString MainValue(const char16_t* name, const char16_t* defaultValue)
{
    QString value;
    if (!ReadRegString(name, value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) || value.trimmed().isEmpty())
        return QString::fromUtf16(defaultValue);
    return value.trimmed();
}
} // namespace

QString UpdateSource::Site()
{
    QString site = MainValue(kSiteValue, kDefaultSite);
    // The loop removes repeated slashes too.
    while (site.endsWith(u'/'))
        site.chop(1);
    return site;
}

QString UpdateSource::PublisherKey()
{
    return MainValue(kPublisherKeyValue, kDefaultPublisherKey);
}
