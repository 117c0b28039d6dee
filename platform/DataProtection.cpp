/*
 * Seals byte strings under a per-user key and opens them again, with a Base64 form for secrets
 * held as QString. Both directions take the key from UserKey, which looks in a cache, then reads
 * the key file, and creates that file only when none exists. The cache is shared between calls
 * under its own mutex. Output strings are written only after the whole operation has succeeded.
 */
#include "platform/DataProtection.h"

#include "platform/ConfigFolder.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>

namespace {

constexpr unsigned char kVersion = 1;
constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
// 1 + 12 + 16 = 29 bytes around the ciphertext, so an empty input seals to 29 bytes, the shortest
// that can be opened.
constexpr size_t kOverhead = 1 + kNonceBytes + kTagBytes;

using Key = std::array<unsigned char, kKeyBytes>;

bool ReadKeyFile(const std::string& path, Key& key)
{
    // The checks below use the open descriptor, not the path, so the file checked is the file
    // read. O_NOFOLLOW refuses a symbolic link as the last path component.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    // Mode 0600 & 077 is 0 and passes; 0640 & 077 is 040 and is refused.
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid()
        && (info.st_mode & 077) == 0 && info.st_size == off_t(kKeyBytes);
    size_t got = 0;
    while (ok && got < kKeyBytes) {
        const ssize_t n = read(fd, key.data() + got, kKeyBytes - got);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            got += size_t(n);
    }
    close(fd);
    return ok;
}

bool WriteAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// A new key goes to a private temporary file that is linked under the final name, so two
// processes starting at once agree on one key: the loser reads the winner's file.
bool CreateKeyFile(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::filesystem::create_directories(folder, ec);
    std::string temp = (folder / "data-protection.key.XXXXXX").string();
    // The temporary file lies in the target folder because a hard link cannot cross file systems.
    const int fd = mkstemp(temp.data()); // mode 0600
    if (fd < 0)
        return false;
    Key key{};
    // The key is complete and synced before it gets its final name, so a reader does not meet a
    // partial file there.
    bool ok = RAND_bytes(key.data(), int(key.size())) == 1 && fchmod(fd, 0600) == 0
        && WriteAll(fd, key.data(), key.size()) && fsync(fd) == 0;
    OPENSSL_cleanse(key.data(), key.size());
    close(fd);
    // link does not replace an existing file, so a key already in use survives. EEXIST counts as
    // success: the other process's key stands and UserKey reads that one.
    if (ok && link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST)
        ok = false;
    unlink(temp.c_str());
    return ok;
}

// The key of the current configuration folder, read once per path.
bool UserKey(Key& key)
{
    static std::mutex lock;
    static std::map<std::string, Key> keys;
    const std::string path = DataProtectionKeyPath();
    if (path.empty())
        return false;
    std::lock_guard guard(lock);
    if (auto found = keys.find(path); found != keys.end()) {
        key = found->second;
        return true;
    }
    if (!ReadKeyFile(path, key)) {
        // A file that exists but was refused is left in place and the call fails: a new key could
        // not open what was sealed under the old one. The result of CreateKeyFile is not needed,
        // as the second read decides.
        if (access(path.c_str(), F_OK) != 0)
            CreateKeyFile(path);
        if (!ReadKeyFile(path, key))
            return false;
    }
    keys[path] = key;
    return true;
}

struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

} // namespace

std::string DataProtectionKeyPath()
{
    const std::string folder = UserConfigFolder();
    return folder.empty() ? std::string() : (std::filesystem::path(folder) / "data-protection.key").string();
}

BOOL CryptProtectData(std::string_view plain, std::string& protectedBytes)
{
    Key key{};
    if (!UserKey(key))
        return FALSE;
    std::string out(kOverhead + plain.size(), '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    bytes[0] = kVersion;
    // For 5 plain bytes: version at 0, nonce at 1 to 12, ciphertext at 13 to 17, tag at 18 to 33,
    // 34 bytes in all.
    unsigned char* nonce = bytes + 1;
    unsigned char* cipher = nonce + kNonceBytes;
    unsigned char* tag = cipher + plain.size();
    CipherContext c;
    int len = 0;
    int tail = 0;
    // Each call needs a fresh nonce, since GCM loses its protection when one repeats under the
    // same key. The tag exists only after EncryptFinal, so it is fetched last.
    const bool ok = c.ctx && RAND_bytes(nonce, int(kNonceBytes)) == 1
        && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1
        && EVP_EncryptUpdate(c.ctx, cipher, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                             int(plain.size())) == 1
        && EVP_EncryptFinal_ex(c.ctx, cipher + len, &tail) == 1
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, int(kTagBytes), tag) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok)
        return FALSE;
    protectedBytes = std::move(out);
    return TRUE;
}

BOOL CryptUnprotectData(std::string_view protectedBytes, std::string& plain)
{
    // The length check also keeps the subtraction for cipherBytes from wrapping.
    if (protectedBytes.size() < kOverhead || static_cast<unsigned char>(protectedBytes[0]) != kVersion)
        return FALSE;
    Key key{};
    if (!UserKey(key))
        return FALSE;
    const auto* bytes = reinterpret_cast<const unsigned char*>(protectedBytes.data());
    const unsigned char* nonce = bytes + 1;
    const unsigned char* cipher = nonce + kNonceBytes;
    const size_t cipherBytes = protectedBytes.size() - kOverhead;
    std::string out(cipherBytes, '\0');
    auto* clear = reinterpret_cast<unsigned char*>(out.data());
    CipherContext c;
    int len = 0;
    int tail = 0;
    std::array<unsigned char, kTagBytes> tag{};
    std::copy(cipher + cipherBytes, cipher + cipherBytes + kTagBytes, tag.begin());
    // GCM checks the tag in DecryptFinal, so what DecryptUpdate wrote is unproven until then and
    // is wiped on failure.
    const bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1
        && EVP_DecryptUpdate(c.ctx, clear, &len, cipher, int(cipherBytes)) == 1
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, int(kTagBytes), tag.data()) == 1
        && EVP_DecryptFinal_ex(c.ctx, clear + len, &tail) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok) {
        OPENSSL_cleanse(out.data(), out.size());
        return FALSE;
    }
    plain = std::move(out);
    return TRUE;
}

QString ProtectSecretToBase64(const QString& secret)
{
    if (secret.isEmpty())
        return QString();
    QByteArray clear = secret.toUtf8();
    std::string sealed;
    const BOOL ok = CryptProtectData(std::string_view(clear.constData(), size_t(clear.size())), sealed);
    OPENSSL_cleanse(clear.data(), size_t(clear.size()));
    if (!ok)
        return QString();
    return QString::fromLatin1(QByteArray(sealed.data(), qsizetype(sealed.size())).toBase64());
}

BOOL UnprotectSecretFromBase64(const QString& stored, QString& secret)
{
    // Strict decoding turns away text with characters outside Base64. Text that happens to decode
    // still has to pass the length, version and tag checks: "abcd" gives 3 bytes, fewer than 29,
    // and is refused.
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return FALSE;
    std::string clear;
    if (!CryptUnprotectData(std::string_view(decoded.decoded.constData(), size_t(decoded.decoded.size())), clear))
        return FALSE;
    secret = QString::fromUtf8(clear.data(), qsizetype(clear.size()));
    OPENSSL_cleanse(clear.data(), clear.size());
    return TRUE;
}
