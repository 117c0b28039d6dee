#pragma once
// What the preview tests share: the program installed as far as previews need it (the
// language file, the mail helper and common functions modules, the live-update list that
// names the online server), the fixture messages and their extracted parts.
#include "mail/accounts/MAILDETAILS.h"
#include "mailui/reader/attachments/ReaderAttachment.h"

#include <QByteArray>
#include <QString>

#include <string>

namespace PreviewTest {
// Once per program; the online server of the live-update list is server.
void Install(const QString& onlineServer);

MAILDETAILS Message(const std::string& header, const std::string& body);

// An HTML message in iso-8859-2 with a remote picture, a script, an inline picture referred
// to as "CID:", the online service's tracking footer and two ordinary attachments.
extern const std::string kHtmlHeader;
extern const std::string kHtmlBody;
// Its parts as extraction lists them (files written by WriteParts).
ReaderAttachments HtmlParts();
void WriteParts(const QString& folder);

// A plain UTF-8 message with a bare address, markup characters and non-Latin-1 letters.
extern const std::string kPlainHeader;
extern const std::string kPlainBody;

QByteArray ReadFile(const QString& path);
} // namespace PreviewTest
