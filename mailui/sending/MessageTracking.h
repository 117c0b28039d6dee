#pragma once
// What a tracked message carries: its tracking id, the tag in its HTML body that lets the
// online service see it read, and the read-receipt address.
#include "platform/Guid.h"

#include <QString>

// Visible footer (0) or hidden tag (1); -1 is no tracking.
enum TrackType { TRACK_NONE = -1, TRACK_FOOTER = 0, TRACK_HIDDEN = 1 };

// The page of the online service that explains tracking (also language line 1595).
QString TrackingInformationPage();

// "%08u-%04u-%04u-%08u": Data1, Data2, Data3 and the first four bytes of Data4 as an
// unsigned little-endian number (the widths are minimums).
QString FormatTrackingId(const GUID& guid);
// A new id from a new GUID; empty when no GUID could be made.
QString NewTrackingId();

// The comment line (with its CR LF) that stands before a hidden tracking picture.
QString TrackingCommentLine();
// The tag text for the type, ending in "</BODY></HTML>".
QString TrackingTagText(int trackType, const QString& onlineServer, const QString& trackingId);
// The body with every closing body and html pair (in any case, with any blanks between and
// inside the tags) replaced by the tag; the tag is appended when the body has no such pair.
QString InsertTrackingTag(const QString& body, int trackType, const QString& onlineServer,
                          const QString& trackingId);

// The Disposition-Notification-To address: receipt mode 0 none; 1 the raw sender address
// (from the display address, or the account's when that is empty); 2 the tracking id at the
// online service's mail domain ("MX_DOMAIN" of [COMMON] in the data folder's
// "Live_update.dat2"), none without a tracking id.
QString ReadReceiptAddress(int receiptMode, const QString& displayAddress, const QString& accountAddress,
                           const QString& trackingId);

// The online server's address: "CVO_SERVER" of [COMMON] in the live-update list when the
// list is there, else the built-in address.
QString GetOnlineServerAddress();
