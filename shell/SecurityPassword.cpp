/*
 * Keeps the access password as a salted hash and other secret texts in a form that can be read
 * back. CheckSecurityPassword picks the way by the stored prefix: a hash goes to VerifyHash,
 * anything else is decoded, compared as text and, if right, rewritten through
 * StoreSecurityPassword. An empty result signals failure from Derive up through
 * HashSecurityPassword, so a failed hash never overwrites the stored value.
 */
#include "shell/SecurityPassword.h"

#include "foundation/RegistryAccess.h"
#include "platform/CodePage.h"
#include "platform/DataProtection.h"
#include "platform/WideText.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {
constexpr LPCWSTR kPasswordValue = u"SecurityPasswd";
constexpr LPCWSTR kReplyValue = u"SecurityReply";
const QString kHashTag = QStringLiteral("pbkdf2-sha256");
// PBKDF2-HMAC-SHA256 work factor as recommended for interactive logins today.
constexpr int kIterations = 600000;
constexpr int kSaltBytes = 16;
// The length is not part of the stored text: after a change here, existing hashes no longer match.
constexpr int kHashBytes = 32;

// Returns an empty array when OpenSSL fails, which SameBytes never accepts.
QByteArray Derive(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray hash(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), static_cast<int>(utf8.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char*>(hash.data())) != 1)
        return {};
    return hash;
}

bool SameBytes(const QByteArray& a, const QByteArray& b)
{
    // CRYPTO_memcmp takes the same time wherever the bytes differ. It reads equally many from both
    // sides, so the sizes are compared first.
    return a.size() == b.size() && !a.isEmpty() && CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

bool IsHashForm(const QString& stored)
{
    return stored.startsWith(QLatin1Char('$') + kHashTag + QLatin1Char('$'));
}

bool VerifyHash(const QString& stored, const QString& typed)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // "", tag, iterations, salt, hash
    if (parts.size() != 5)
        return false;
    bool ok = false;
    // The count comes from the stored text, not from kIterations, so raising the constant keeps
    // existing passwords valid.
    const int iterations = parts[2].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[4].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty())
        return false;
    return SameBytes(Derive(typed, salt.decoded, iterations), hash.decoded);
}

// The older reversible form: Base64 of the text in the system code page.
bool DecodeOlderForm(const QString& stored, QString& text)
{
    const auto bytes = QByteArray::fromBase64Encoding(stored.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return false;
    const WideString wide = CodePageToWide(std::string_view(bytes.decoded.constData(), static_cast<size_t>(bytes.decoded.size())));
    text = QString::fromStdU16String(wide);
    return true;
}

// A stored reversible value in either older form.
bool DecodeReversible(const QString& stored, QString& text)
{
    // The protected form is Base64 too, so the older decoding could accept it and yield wrong
    // text; that one is therefore tried second.
    return UnprotectSecretFromBase64(stored, text) || DecodeOlderForm(stored, text);
}
} // namespace

QString HashSecurityPassword(const QString& password)
{
    // The random salt makes two hashes of the same password differ.
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        return {};
    const QByteArray hash = Derive(password, salt, kIterations);
    if (hash.isEmpty())
        return {};
    return QStringLiteral("$%1$%2$%3$%4")
        .arg(kHashTag)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

BOOL StoreSecurityPassword(const QString& password)
{
    const QString stored = HashSecurityPassword(password);
    if (stored.isEmpty())
        return FALSE;
    return WriteRegString(kPasswordValue, stored, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

BOOL CheckSecurityPassword(const QString& typed)
{
    const QString stored = GetRegString(kPasswordValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    if (IsHashForm(stored))
        return VerifyHash(stored, typed) ? TRUE : FALSE;
    // Stays empty when no value is stored, so only an empty typed password matches then.
    QString plain;
    if (!stored.isEmpty() && !DecodeReversible(stored, plain))
        return FALSE;
    if (plain != typed)
        return FALSE;
    // The reversible form goes as soon as the right password has been given.
    if (!stored.isEmpty())
        StoreSecurityPassword(typed);
    // The answer does not depend on the rewrite: if that failed, the old value is still there for
    // the next check.
    return TRUE;
}

BOOL ReadDecodedRegString(LPCWSTR valueName, QString& out)
{
    out.clear();
    const QString stored = GetRegString(valueName, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    if (stored.isEmpty())
        return TRUE;
    if (UnprotectSecretFromBase64(stored, out))
        return TRUE;
    if (!DecodeOlderForm(stored, out))
        return FALSE;
    // The result is not checked, since the text has been read either way.
    WriteEncodedRegString(QString::fromUtf16(valueName), out);
    return TRUE;
}

BOOL WriteEncodedRegString(const QString& valueName, const QString& text)
{
    const QString stored = ProtectSecretToBase64(text);
    // An empty result for a non-empty text means the protection failed; the value already stored
    // is left alone.
    if (stored.isEmpty() && !text.isEmpty())
        return FALSE;
    return WriteRegString(Wide(valueName), stored, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

BOOL CheckSecurityReply(const QString& typed)
{
    QString stored;
    if (!ReadDecodedRegString(kReplyValue, stored) || stored.isEmpty() || typed.isEmpty())
        return FALSE;
    // Only case is ignored: "REX" matches a stored "Rex", but "Rex " with a trailing space does
    // not.
    return stored.toLower() == typed.toLower() ? TRUE : FALSE;
}
