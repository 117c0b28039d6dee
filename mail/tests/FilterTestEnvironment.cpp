// Once for the filter tests: a fixed zone east of UTC+1, the Western code page, the
// English language file and the mail helper module registered.
#include "foundation/CLang.h"
#include "foundation/RegisterComModule.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {
class FilterTestEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        setenv("TZ", "Asia/Tokyo", 1);
        tzset();
        SetSystemCodePage(1252);
        ASSERT_TRUE(GetAppLang().Load(QStringLiteral(LANGUAGES_DIR "/English.lan")));
        ASSERT_TRUE(RegisterComModule(TRUE, QStringLiteral(CORVANE_MODULE)));
        ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY));
    }
};

const testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new FilterTestEnvironment);
} // namespace
