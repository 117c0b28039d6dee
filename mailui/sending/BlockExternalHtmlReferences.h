#pragma once
// The blocking of references to internet servers in received HTML, as the reader and the
// answers built from a received message both apply it.
#include <QString>

class CEmailHelperClient;

// Whether "Block_hotlinked_images" asks for blocking; a missing value does.
bool BlockHotlinkedImages();
// Whether the online service's tracking pictures are blocked too ("Block_CVOnline_images",
// off when missing).
bool BlockOnlineImages();
// The HTML with every reference to an internet server disarmed and the notice as the
// pictures' text. Unless blockOnlineImages, pictures whose source lies below
// "http://<online server>/CVOnline" are left as they are.
QString BlockExternalHtmlReferences(CEmailHelperClient& helper, const QString& html, const QString& notice,
                                    bool blockOnlineImages);
// The same as the stored option says.
QString BlockExternalHtmlReferences(CEmailHelperClient& helper, const QString& html, const QString& notice);
