#pragma once
// The check that a downloaded file comes from the publisher: its detached signature is
// fetched from the file's address plus ".sig" and verified against the publisher's key
// (UpdateSource) over the bytes as they will be installed.
#include <QString>

#include <string_view>

class CWebGrab;

class PublisherSignature {
public:
    // true only when the signature could be fetched through grab and is valid for bytes.
    static bool Check(CWebGrab& grab, const QString& fileUrl, std::string_view bytes);
    // Only fetches the signature's text; false when it could not be fetched.
    static bool Fetch(CWebGrab& grab, const QString& fileUrl, QString& signature);
};
