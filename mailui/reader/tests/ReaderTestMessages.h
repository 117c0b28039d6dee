#pragma once
// Messages the reader's tests and benchmarks open, as raw text (header, empty line, body).
#include "mail/accounts/MAILDETAILS.h"

#include <string>

namespace ReaderTestMessages {
// A plain text message without parts.
std::string Plain(const std::string& subject, const std::string& text);
// An HTML message with an inline picture referred to as "CID:" (logo.png), an inline text
// part the HTML never refers to (notes.txt) and an ordinary attachment (report.pdf).
std::string WithParts();
// A message whose body is longer than the reader extracts on its window thread, with a
// picture attachment at the end.
std::string Long(size_t bodyBytes);
// An HTML message of about htmlBytes, with one attachment of attachmentBytes (none for 0).
std::string LargeHtml(size_t htmlBytes, size_t attachmentBytes);
// A message with count small text attachments.
std::string ManyAttachments(int count);

// The record of a raw message as a stored message gives it: fields decoded, with the body.
MAILDETAILS Record(const std::string& raw);

// A fresh live-update list in the data folder, so the online server's address is known
// without a download.
void WriteLiveUpdateList();
} // namespace ReaderTestMessages
