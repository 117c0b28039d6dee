// The live update's two costs: reading a 1,000-entry update list with a 1,000-entry
// installed list and choosing the files to offer; and staging a 100 MB signed file from
// lighttpd on loopback (download, signature check, write) against the curl tool fetching
// the same file into a file in the same run.
#include "bench/CurlReference.h"
#include "upgrade/CUpdateApp.h"
#include "upgrade/StagingDownloader.h"
#include "upgrade/UpgradeFolders.h"

#include "foundation/RegistryAccess.h"
#include "foundation/http/UpdateSource.h"
#include "testsupport/LighttpdServer.h"
#include "testsupport/TestHome.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace {
constexpr int kEntries = 1000;
constexpr size_t kStagedSize = 100u * 1024 * 1024;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Write(const QString& path, const std::string& text)
{
    // Drops the last part of the path, so "/a/b/list.dat" creates "/a/b" with its missing parents
    // before the file is opened.
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.data(), qint64(text.size()));
}

// A full list of kEntries files with every key a published list carries, and an installed
// list that has half of them at the same version.
void WriteLists(const QString& install)
{
    std::string full = "*****\r\n* This is Calvoro live update file - please do not modify or delete it *\r\n*****\r\n"
                       "\r\n[COMMON]\r\nNO_OF_FILES=" + std::to_string(kEntries) + "\r\nCVO_SERVER=online.example\r\n";
    std::string installed = "[COMMON]\r\nNO_OF_FILES=" + std::to_string(kEntries) + "\r\n";
    for (int i = 1; i <= kEntries; ++i) {
        const std::string n = std::to_string(i);
        // The version alternates: odd entries get 2 and even ones 1, while the installed list
        // below has 1 throughout. File3 is therefore newer than its installed copy and File4 is
        // not, which leaves 500 of the 1,000 to offer. The doubled backslash in the what's-new
        // text puts a backslash and an n into the file, not a line break.
        full += "[FILE_" + n + "]\r\nNAME=File" + n + ".dll\r\nPATH=\\plugins\\\r\nVERSION=" + std::to_string(i % 2 + 1) +
            "\r\nSIZE=" + n + "000\r\nSIZE_NT=0\r\nMIN_LU_VERSION=7\r\nCOM_REG_IT=1\r\nZIP=0\r\nLIMIT_SPEED=0\r\n"
            "FILE_IS_NOT_PRESENT_IN_INSTALATION_PACKAGE=0\r\nDESC_ENGLISH=The file number " + n +
            "\r\nWHATS_NEW_ENGLISH=Better\\nFaster\r\nPLUGIN_DISPLAY_NAME=Plug-in " + n + "\r\n";
        installed += "[FILE_" + n + "]\r\nNAME=File" + n + ".dll\r\nPATH=\\plugins\\\r\nVERSION=1\r\n";
    }
    full += "[END]\r\n**|EOF|**\r\n";
    // The two lists lie in different folders: the full one in the user data folder, the installed
    // one in the install folder that main has written to the registry as PATH.
    Write(LiveUpdate::UpgradeFolders::UserData() + u"/Live_update.dat2"_qs, full);
    Write(install + u"/Live_update.dat"_qs, installed);
}

double ChooseMs()
{
    // One app object serves all five rounds and is constructed before the clock starts, so its
    // set-up is not in the figure.
    LiveUpdate::CUpdateApp app;
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        app.BuildUpdateList();
        best = std::min(best, Seconds(start) * 1000);
    }
    // Checks that the work was really done: just the 500 entries with version 2 should be on the
    // list. As the same object built it five times, a list that grew from round to round would
    // show up here as well.
    if (app.UpdateList().size() != kEntries / 2)
        std::fprintf(stderr, "the update list has %lld entries\n", static_cast<long long>(app.UpdateList().size()));
    return best;
}

// A throwaway publisher: its public key becomes the trusted one, its signature is published.
std::string SignWithThrowawayKey(const std::string& bytes)
{
    // The smart pointers free the OpenSSL key and context on return. The private key lives no
    // longer than this call.
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"),
                                                                 &EVP_PKEY_free);
    unsigned char publicKey[32];
    // In and out: OpenSSL reads the buffer's size from it and writes back the length used, which
    // is 32 for an Ed25519 public key.
    size_t length = sizeof publicKey;
    EVP_PKEY_get_raw_public_key(key.get(), publicKey, &length);
    // The key has to be in the registry before staging checks a signature, so main calls this
    // function ahead of the first StageSeconds.
    WriteRegString(UpdateSource::kPublisherKeyValue,
                   QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(publicKey), 32).toBase64()),
                   CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char signature[64];
    size_t signatureLength = sizeof signature;
    // No digest is named because Ed25519 does its own hashing. For the same reason the content is
    // signed in one EVP_DigestSign call, not fed in pieces.
    EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get());
    EVP_DigestSign(context.get(), signature, &signatureLength, reinterpret_cast<const unsigned char*>(bytes.data()),
                   bytes.size());
    return QByteArray(reinterpret_cast<const char*>(signature), qsizetype(signatureLength)).toBase64().toStdString();
}

double StageSeconds(const LiveUpdate::CUpdateData& entry)
{
    // Built before the clock starts and destroyed after the time is taken, so DownloadToStaging
    // alone is measured.
    LiveUpdate::StagingDownloader downloader(nullptr, nullptr);
    const auto start = std::chrono::steady_clock::now();
    if (!downloader.DownloadToStaging(entry))
        std::fprintf(stderr, "staging failed\n");
    return Seconds(start);
}

} // namespace

int main(int argc, char* argv[])
{
    // Comes first because the install path below is built from the test home's root.
    TestHome::Enter();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString install = QString::fromStdString(TestHome::Root()) + u"/install"_qs;
    // The key is created before values are written under it, and the values and lists are in place
    // before ChooseMs constructs the app.
    CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY);
    WriteRegString(u"PATH", install, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"szLanguagePath", install + u"/languages/English.lan"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteLists(install);
    std::printf("bench lu_choose_1000: %.1f ms (target <= 50)\n", ChooseMs());

    LighttpdServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "lighttpd did not start: %s\n", server.LogText().c_str());
        return 1;
    }
    // The address is known only once the server has started, so the update site is set here and
    // not with the other values.
    WriteRegString(UpdateSource::kSiteValue, QString::fromStdString(server.BaseUrl()), CALVORO_MAIN_KEY,
                   HKEY_CURRENT_USER);
    const std::string content(kStagedSize, 'v');
    QDir().mkpath(QString::fromStdString(server.DocumentRoot() + "/misc/live_update"));
    server.PutFile("misc/live_update/Volume.bin", content);
    // Signing also registers the public key, so the published signature and the key in the
    // registry belong together. A second call would replace the key and leave this signature
    // without its match.
    server.PutFile("misc/live_update/Volume.bin.sig", SignWithThrowawayKey(content));
    LiveUpdate::CUpdateData entry;
    entry.name = u"Volume.bin"_qs;
    entry.path = u"\\"_qs;
    // 100 * 1024 * 1024 is 104,857,600, well within a 32-bit LONG.
    entry.size = LONG(kStagedSize);
    // curl writes into the same folder as the staging does, so both pay for the same disk.
    const std::string curlTarget = LiveUpdate::UpgradeFolders::Staging().toStdString() + "/curl-" +
        std::to_string(getpid());
    double ours = 1e9;
    double curl = 1e9;
    // The two downloads alternate and each keeps its fastest time, so a passing load on the
    // machine is less likely to distort the ratio.
    for (int round = 0; round < 3; ++round) {
        ours = std::min(ours, StageSeconds(entry));
        curl = std::min(curl, CurlDownloadSeconds(server.BaseUrl() + "/misc/live_update/Volume.bin", curlTarget));
    }
    // Above 1 the staging is slower: 0.6 s against 0.4 s for curl gives 1.50, just at the target.
    std::printf("bench lu_stage_vs_curl: %.2f ratio (target <= 1.5)\n", ours / curl);
    server.Stop();
    TestHome::Leave();
    return 0;
}
