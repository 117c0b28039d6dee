#pragma once
// One part of a shown message, extracted into the reader's temporary folder under fileName.
#include <QString>

#include <vector>

struct ReaderAttachment {
    QString fileName;
    QString contentType;
    QString contentId; // what the HTML body refers to after "cid:"
    int type = 0;      // 1: inline part; anything else: an ordinary attachment
    QString boundary;
    QString spare;

    bool IsInline() const { return type == 1; }
};

using ReaderAttachments = std::vector<ReaderAttachment>;
