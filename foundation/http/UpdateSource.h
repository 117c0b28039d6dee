#pragma once
// Where the suite's downloadable files come from and whose signature they must carry: the
// update site (scheme and host, no trailing slash) and the publisher's Ed25519 public key
// (Base64 of the 32 raw bytes). Both are main-key values with built-in defaults, read by
// everything that downloads the update list, modules or dictionaries.
#include <QString>

class UpdateSource {
public:
    static constexpr const char16_t* kSiteValue = u"LIVE_UPDATE_SITE";
    static constexpr const char16_t* kPublisherKeyValue = u"LIVE_UPDATE_PUBLISHER_KEY";
    static constexpr const char16_t* kDefaultSite = u"https://www.calvoro.com";
    static constexpr const char16_t* kDefaultPublisherKey = u"vVudNwNbuZtJwx8NXqjkTj66lB1vmgqZR8Spx1aASEc=";
    // Published beside every signed file: its address plus this suffix.
    static constexpr const char16_t* kSignatureSuffix = u".sig";

    // The stored values, else the defaults; a trailing "/" of the site is dropped.
    static QString Site();
    static QString PublisherKey();
};
