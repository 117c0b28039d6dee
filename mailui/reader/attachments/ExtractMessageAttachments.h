#pragma once
// Writes every part of a received message into a folder and lists them: file name,
// content type, content id and whether the part is inline. The mail helper reads the
// message; a message with more parts than the helper lists at once is read in pieces, so
// none is left out. Safe to call on a worker thread; the files written get no execute bit.
#include "mailui/reader/attachments/ReaderAttachment.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <string>

// The parts of header + body written into folder (an existing folder) and put into parts
// (emptied first). Returns the number of all parts in the high 16 bits and the number of
// ordinary (not inline) ones in the low 16 bits, i.e. MAKELONG(ordinary, all). When cancel
// is set before the work ends, or the helper cannot be had, parts stays empty and the
// result is 0; files already written stay in the folder.
uint32_t ExtractMessageAttachments(const QString& folder, const std::string& header, const std::string& body,
                                   ReaderAttachments& parts, const std::atomic<bool>* cancel = nullptr);
