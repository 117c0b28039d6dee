/*
 * Prepares the Qt application and settings the worker runs on, writes one test account, and counts
 * the message the worker posts when a check ends. SetUp comes first, as it creates the registry
 * keys.
 */
#include "mail/tests/WorkerTestProgram.h"

#include "foundation/CLang.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/tests/StoreTestInstall.h"

namespace {
// QApplication keeps references to both arguments, so they have static storage and outlive it.
int g_argc = 1;
char g_arg0[] = "mail_worker_test";
char* g_argv[] = {g_arg0, nullptr};
} // namespace

void WorkerTestProgram::SetUp()
{
    m_app = std::make_unique<QApplication>(g_argc, g_argv);
    StoreTestInstall::Prepare();
    ASSERT_TRUE(GetAppLang().Load(QStringLiteral(LANGUAGE_FILE)));
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY));
}

void WorkerTestProgram::TearDown()
{
    m_app.reset();
}

void SaveTestAccount(uint16_t port)
{
    EmailAccountSettings account;
    account.sEmail = "alice@example.org";
    account.sShortName = "Alice";
    account.sPOP3server = "127.0.0.1";
    account.iPort = port;
    account.sLogin = "alice";
    account.POP3_passwd = "pop-secret";
    account.iCoIleSekund = 3600;
    account.sTypeOfCustomSoundNotification = 1;
    ASSERT_TRUE(account.SaveAccountSettings(0));
    ASSERT_EQ(TheAccountList().Reload(), 1);
}

CheckEndCounter::CheckEndCounter()
    : window([this](UINT message, WPARAM wParam, LPARAM) {
          // EndCheck posts WPARAM(-1). The cast turns the unsigned value back into -1, and the
          // other progress codes are not counted.
          if (message == WM_MAILCHECK_PROGRESS && int(wParam) == -1)
              ++checksDone;
          return LRESULT(0);
      })
{
}
