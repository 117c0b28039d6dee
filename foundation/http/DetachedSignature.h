#pragma once
// Detached Ed25519 signatures of downloaded files: the signature is the Base64 text of the
// 64 signature bytes, the publisher's key the Base64 text of its 32 raw public-key bytes.
#include <QString>

#include <string_view>

class DetachedSignature {
public:
    // true only when signatureBase64 is a valid signature of exactly these bytes under
    // publicKeyBase64; blanks around the texts are ignored, anything else malformed fails.
    static bool Verify(std::string_view bytes, const QString& signatureBase64, const QString& publicKeyBase64);
};
