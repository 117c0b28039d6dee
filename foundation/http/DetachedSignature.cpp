/*
 * Checks an Ed25519 signature with OpenSSL, after both Base64 texts have decoded strictly to their
 * exact sizes.
 */
#include "foundation/http/DetachedSignature.h"

#include <QByteArray>

#include <openssl/evp.h>

#include <memory>

namespace {
bool DecodeBase64(const QString& text, qsizetype size, QByteArray& bytes)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != size)
        return false;
    // The output is written only after both checks have passed.
    bytes = decoded.decoded;
    return true;
}
} // namespace

bool DetachedSignature::Verify(std::string_view bytes, const QString& signatureBase64, const QString& publicKeyBase64)
{
    QByteArray signature;
    QByteArray key;
    if (!DecodeBase64(signatureBase64, 64, signature) || !DecodeBase64(publicKeyBase64, 32, key))
        return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> publicKey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                    size_t(key.size())),
        &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 does its own hashing, so the digest argument must be null. The smart pointers free
    // whatever was created on this early return.
    if (!publicKey || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1)
        return false;
    // Ed25519 takes the message in one call, not in pieces. A mismatch gives 0 and an error may
    // give a negative value, so the result is compared with 1.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char*>(bytes.data()),
                            bytes.size()) == 1;
}
