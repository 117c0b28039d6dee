/*
 * Runs the tests against one online service and one loaded library that the whole test program
 * shares. A global environment starts the service, opens the library and fills a table of function
 * pointers before the first test. Around each test the fixture then installs the dialog presenter
 * and host window, resets the registry switches, publishes the update list and empties the request
 * log. The service object outlives the single test.
 */
#include "OnlineServiceFixture.h"

#include "../../modules/common/tests/DownloadTestServers.h"
#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "platform/DialogService.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/LanguageHostWindow.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace {
OnlineTestService* g_service = nullptr;
OnlineLibrary g_library;

template <typename Function>
void Bind(Function& function, const char* name)
{
    // The assertion returns from this function only, so the caller goes on binding and each
    // missing export is reported by its name. dlsym checks presence, not signature: a number
    // paired with the wrong field would still bind.
    function = reinterpret_cast<Function>(dlsym(g_library.handle, name));
    ASSERT_NE(function, nullptr) << name;
}

class ServiceEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        g_service = new OnlineTestService;
        ASSERT_TRUE(g_service->Start()) << g_service->LogText();
        // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a test.
        g_library.handle = dlopen(CVONLINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(g_library.handle, nullptr) << dlerror();
        Bind(g_library.ShowControlPanel, OnlineExportName(1));
        Bind(g_library.AddEmailToTrack, OnlineExportName(2));
        Bind(g_library.ShowTrackedEmails, OnlineExportName(3));
        Bind(g_library.ShowServerStatus, OnlineExportName(4));
        Bind(g_library.CheckForNewReadMessages, OnlineExportName(5));
        Bind(g_library.GetRawListOfAllReadTrackedMessages, OnlineExportName(8));
        Bind(g_library.CrashReport, OnlineExportName(9));
        Bind(g_library.Exported_DoNoBox, OnlineExportName(50));
        Bind(g_library.Exported_DoBox, OnlineExportName(51));
        Bind(g_library.GetVer, OnlineExportName(52));
    }
    void TearDown() override { delete g_service; }
};

// Registered during static initialisation, ahead of RUN_ALL_TESTS; googletest owns and deletes the
// environment.
[[maybe_unused]] testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new ServiceEnvironment);
} // namespace

// Valid only between the environment's SetUp and TearDown.
OnlineTestService& OnlineServiceTest::Service()
{
    return *g_service;
}

const OnlineLibrary& OnlineServiceTest::Library()
{
    return g_library;
}

void OnlineServiceTest::SetUp()
{
    DialogTest::Prepare();
    DialogService::SetPresenter(&m_presenter);
    m_host = std::make_unique<LanguageHostWindow>(QStringLiteral(CALVORO_ENGLISH_LAN));
    SetSwitch(u"CVO_force_backup", 0);
    SetSwitch(u"CVO_disable_quick_conn", 0);
    PublishServicePorts(Service().FirstPort(), Service().SecondPort());
    ASSERT_TRUE(Service().AddAccount(QStringLiteral("ann"), QStringLiteral("secret")));
    ASSERT_TRUE(Service().AddAccount(QStringLiteral("idle"), QStringLiteral("secret"), false));
    // Drops what was logged so far, so the test's first call sees only its own requests.
    SiteRequests();
}

void OnlineServiceTest::TearDown()
{
    // The host goes while the presenter is still installed; the presenter is a fixture member, so
    // its pointer must be cleared before the fixture dies.
    m_host.reset();
    DialogService::SetPresenter(nullptr);
}

void OnlineServiceTest::PublishServicePorts(uint16_t firstPort, uint16_t secondPort)
{
    const std::string list = OnlineTestService::UpdateList(firstPort, secondPort);
    DownloadTest::Publish("misc/live_update/Live_update.dat2", list);
    DownloadTest::Publish("misc/live_update/Live_update.dat2.sig", DownloadTest::Sign(list));
    // Opening a file for writing does not create its folder.
    QDir().mkpath(QString::fromUtf16(GetUserDataPath()));
    QFile local(QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/Live_update.dat2"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly | QIODevice::Truncate));
    local.write(list.data(), qint64(list.size()));
}

void OnlineServiceTest::SetSwitch(const char16_t* name, int value)
{
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
    ASSERT_TRUE(WriteRegInt(name, value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
}

std::vector<std::string> OnlineServiceTest::SiteRequests()
{
    // Taken before the mark is moved, which would otherwise hide these requests.
    std::vector<std::string> requests = DownloadTest::Web().Requests();
    DownloadTest::Web().MarkLogs();
    return requests;
}

OnlineAccount::OnlineAccount(const char16_t* login, const char16_t* password, HWND parent)
    : m_login(login ? SysAllocString(login) : nullptr)
    , m_password(password ? SysAllocString(password) : nullptr)
    , m_session{&m_login, &m_password, parent}
{
}

OnlineAccount::~OnlineAccount()
{
    // Frees whatever the variables hold now, since the session gives out their addresses; null is
    // ignored.
    SysFreeString(m_login);
    SysFreeString(m_password);
}
