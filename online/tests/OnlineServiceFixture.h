#pragma once
// What the tests against the online service share: the service on loopback, the update
// site that names it in its list, "CVOnline.dll" loaded and bound by name, a main window
// that answers language lines, and a scripted dialog service.
#include "online/OnlineExports.h"
#include "testsupport/LanguageHostWindow.h"
#include "testsupport/OnlineTestService.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

struct OnlineLibrary {
    decltype(&::ShowControlPanel) ShowControlPanel = nullptr;
    decltype(&::AddEmailToTrack) AddEmailToTrack = nullptr;
    decltype(&::ShowTrackedEmails) ShowTrackedEmails = nullptr;
    decltype(&::ShowServerStatus) ShowServerStatus = nullptr;
    decltype(&::CheckForNewReadMessages) CheckForNewReadMessages = nullptr;
    decltype(&::GetRawListOfAllReadTrackedMessages) GetRawListOfAllReadTrackedMessages = nullptr;
    decltype(&::CrashReport) CrashReport = nullptr;
    decltype(&::Exported_DoNoBox) Exported_DoNoBox = nullptr;
    decltype(&::Exported_DoBox) Exported_DoBox = nullptr;
    decltype(&::GetVer) GetVer = nullptr;
    void* handle = nullptr;
};

class OnlineServiceTest : public testing::Test {
protected:
    static OnlineTestService& Service();
    static const OnlineLibrary& Library();

    void SetUp() override;
    void TearDown() override;

    // The update list, on the site and as the local copy, names these ports.
    void PublishServicePorts(uint16_t firstPort, uint16_t secondPort);
    // A registry switch of the main key.
    void SetSwitch(const char16_t* name, int value);
    // Update-site requests since the last call.
    std::vector<std::string> SiteRequests();

    ScriptedDialogPresenter m_presenter;
    std::unique_ptr<LanguageHostWindow> m_host;
};

// An account of the caller's own: two BSTR variables and the session that points at them.
class OnlineAccount {
public:
    OnlineAccount(const char16_t* login, const char16_t* password, HWND parent = 0);
    ~OnlineAccount();
    ONLINE_SESSION_INFO* Session() { return &m_session; }

private:
    BSTR m_login;
    BSTR m_password;
    ONLINE_SESSION_INFO m_session;
};
