#include "platform/DataProtection.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

TEST(DataProtection, SealsUnderAPrivateKeyAndRejectsChangedBytes)
{
    const std::string secret = "pa55 word \xc3\xa9";
    std::string sealed, again, opened;
    ASSERT_TRUE(CryptProtectData(secret, sealed));
    ASSERT_TRUE(CryptProtectData(secret, again));
    EXPECT_NE(sealed, again); // a fresh nonce every time
    EXPECT_EQ(sealed.find("pa55"), std::string::npos);

    struct stat info {};
    ASSERT_EQ(stat(DataProtectionKeyPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);

    ASSERT_TRUE(CryptUnprotectData(sealed, opened));
    EXPECT_EQ(opened, secret);
    for (size_t at : {size_t(0), size_t(5), sealed.size() / 2, sealed.size() - 1}) {
        std::string changed = sealed;
        changed[at] = char(changed[at] ^ 0x01);
        EXPECT_FALSE(CryptUnprotectData(changed, opened)) << "byte " << at;
    }
    EXPECT_FALSE(CryptUnprotectData(sealed.substr(0, 20), opened));

    QString text;
    const QString stored = ProtectSecretToBase64(QStringLiteral("geheim"));
    EXPECT_FALSE(stored.contains(u'\n'));
    ASSERT_TRUE(UnprotectSecretFromBase64(stored, text));
    EXPECT_EQ(text, QStringLiteral("geheim"));
    EXPECT_TRUE(ProtectSecretToBase64(QString()).isEmpty());
    EXPECT_FALSE(UnprotectSecretFromBase64(QStringLiteral("Z2VoZWlt"), text)); // Base64 of the text only
    EXPECT_FALSE(UnprotectSecretFromBase64(QStringLiteral("not base64!"), text));
}

TEST(DataProtection, AnotherUsersKeyOrAKeyOthersCanReadIsRefused)
{
    std::string sealed;
    ASSERT_TRUE(CryptProtectData("x", sealed));

    // A second configuration folder stands for another user: its own key, which cannot
    // open the first one's bytes.
    const auto other = std::filesystem::temp_directory_path() / ("dp-other-" + std::to_string(getpid()));
    const std::string saved = std::getenv("XDG_CONFIG_HOME");
    setenv("XDG_CONFIG_HOME", other.c_str(), 1);
    std::string opened;
    EXPECT_FALSE(CryptUnprotectData(sealed, opened));

    // A key file readable by others is not used (checked before the first use of a path).
    const auto third = other / "third";
    std::filesystem::create_directories(third / "Calvoro");
    setenv("XDG_CONFIG_HOME", third.c_str(), 1);
    {
        std::ofstream(DataProtectionKeyPath(), std::ios::binary) << std::string(32, 'k');
    }
    chmod(DataProtectionKeyPath().c_str(), 0644);
    EXPECT_FALSE(CryptProtectData("x", sealed));
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    std::filesystem::remove_all(other);
}

// Without XDG_CONFIG_HOME and HOME the key lies in the account's home folder, never in a
// shared one where another user could have put a key of theirs.
TEST(DataProtection, KeyFolderWithoutHomeIsTheAccountsHome)
{
    const std::string savedConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedHome = std::getenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    const std::string path = DataProtectionKeyPath();
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(path, std::string(user->pw_dir) + "/.config/Calvoro/data-protection.key");
}

} // namespace
