/*
 * Sets up servers, keys and registry values in a global googletest environment and hands them to
 * the tests through the DownloadTest functions. The accessors and signing functions rely on what
 * SetUp creates, so they are for use while tests run. Publish places files under the web server's
 * document root, and Sign uses the key whose public half SetUp stores in the registry, so a test
 * can offer a file together with a signature that the program accepts.
 */
#include "DownloadTestServers.h"

#include "foundation/RegisterComModule.h"
#include "foundation/RegistryAccess.h"
#include "foundation/http/UpdateSource.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/TestHome.h"

#include <QByteArray>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {
// The pointers stay null until SetUp runs, so static initialisers must not call the accessors that
// use them.
LighttpdServer* g_web = nullptr;
TinyproxyServer* g_proxy = nullptr;
TestCertificates g_certificates;
EVP_PKEY* g_publisher = nullptr;
EVP_PKEY* g_stranger = nullptr;

std::string SignUnder(EVP_PKEY* key, std::string_view bytes)
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char signature[64];
    size_t length = sizeof signature;
    // Ed25519 does its own hashing, so no digest is named, and the data must be signed in one
    // call. The signature of 64 bytes becomes 88 Base64 characters.
    EXPECT_EQ(EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key), 1);
    EXPECT_EQ(EVP_DigestSign(context.get(), signature, &length, reinterpret_cast<const unsigned char*>(bytes.data()),
                             bytes.size()),
              1);
    return QByteArray(reinterpret_cast<const char*>(signature), qsizetype(length)).toBase64().toStdString();
}

class Servers : public testing::Environment {
public:
    void SetUp() override
    {
        // The desktop's proxy must not get between the tests and their servers.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            unsetenv(name);
        TrustTestCertificates(g_certificates);
        g_web = new LighttpdServer;
        g_web->EnableHttps(g_certificates.ServerCert(), g_certificates.ServerKey());
        // A failed ASSERT returns from SetUp at once, so the later steps can rely on the earlier
        // ones.
        ASSERT_TRUE(g_web->Start()) << g_web->LogText();
        g_proxy = new TinyproxyServer;
        ASSERT_TRUE(g_proxy->Start()) << g_proxy->LogText();
        ASSERT_TRUE(RegisterComModule(TRUE, QStringLiteral(TESSELIN_MODULE)));

        g_publisher = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
        // The public half of this key is not stored, so its signatures are well formed but do not
        // match the trusted key.
        g_stranger = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
        unsigned char key[32];
        size_t length = sizeof key;
        ASSERT_EQ(EVP_PKEY_get_raw_public_key(g_publisher, key, &length), 1);
        ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
        ASSERT_TRUE(WriteRegString(UpdateSource::kPublisherKeyValue,
                                   QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(key), 32).toBase64()),
                                   CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
        ASSERT_TRUE(WriteRegString(UpdateSource::kSiteValue, QString::fromStdString(g_web->BaseUrl()), CALVORO_MAIN_KEY,
                                   HKEY_CURRENT_USER));
    }
    void TearDown() override
    {
        // After an early end of SetUp some pointers are still null, which both delete and
        // EVP_PKEY_free accept.
        delete g_proxy;
        delete g_web;
        EVP_PKEY_free(g_publisher);
        EVP_PKEY_free(g_stranger);
    }
};

// The initialiser registers the environment before the tests start. Googletest takes ownership, so
// nothing here deletes it.
[[maybe_unused]] testing::Environment* const g_servers = testing::AddGlobalTestEnvironment(new Servers);
} // namespace

namespace DownloadTest {
LighttpdServer& Web()
{
    return *g_web;
}

TinyproxyServer& Proxy()
{
    return *g_proxy;
}

const TestCertificates& Certificates()
{
    return g_certificates;
}

std::string Sign(std::string_view bytes)
{
    return SignUnder(g_publisher, bytes);
}

std::string SignWithOtherKey(std::string_view bytes)
{
    return SignUnder(g_stranger, bytes);
}

std::string Deflate(std::string_view bytes)
{
    // Starts as the worst-case capacity; compress2 lowers it to the real length, and the resize
    // below cuts off the unused tail.
    uLongf length = compressBound(uLong(bytes.size()));
    std::string output(length, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(output.data()), &length,
                        reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()), 9),
              Z_OK);
    output.resize(length);
    return output;
}

void Publish(const std::string& path, const std::string& content)
{
    const std::filesystem::path file = Web().DocumentRoot() + "/" + path;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the content is handed to the
    // file system before a test requests it. An existing file is overwritten.
    std::ofstream(file, std::ios::binary) << content;
}

void Unpublish(const std::string& path)
{
    // A file that is not there is no error, and the folders made by Publish remain.
    std::filesystem::remove(Web().DocumentRoot() + "/" + path);
}
} // namespace DownloadTest
