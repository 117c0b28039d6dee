/*
 * Sends a text to the mail helper's COM object and puts the answer back into the same string. Both
 * public methods go through ThroughHelper, which differs only in the interface method it is given.
 * It also pairs the CoInitialize made during creation with its own CoUninitialize.
 */
#include "modules/addressbook/MailHelperClient.h"

#include "foundation/BstrConversion.h"
#include "foundation/RegisterComModule.h"
#include "foundation/RegistryAccess.h"
#include "foundation/ShellFunctions.h"
#include "modules/addressbook/CMissivarApp.h"
#include "modules/mailhelper/IEmailHelper.h"
#include "platform/ComRuntime.h"
#include "platform/DialogService.h"

#include <atomic>

namespace {
std::atomic<bool> g_problemShown{false};

bool CreateEmailHelperObject(IEmailHelper** helper)
{
    // Not undone here, even on failure: ThroughHelper calls CoUninitialize in both cases.
    CoInitialize(nullptr);
    auto create = [helper] {
        return SUCCEEDED(CoCreateInstance(CLSID_EmailHelper, nullptr, CLSCTX_INPROC_SERVER, IEmailHelper::Id,
                                          reinterpret_cast<void**>(helper)));
    };
    if (create())
        return true;
    QString installFolder;
    ReadRegString(u"PATH", installFolder, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // Creation is tried a second time only after the registration succeeded.
    if (!installFolder.isEmpty() && RegisterComModule(TRUE, installFolder + QStringLiteral("/COM_modules/Corvane.dll"))
        && create())
        return true;
    // exchange returns the old value, so of several threads failing together just one asks. The
    // flag is set before the answer, so a No is not asked again.
    if (!g_problemShown.exchange(true)
        && DialogService::MessageBox(QStringLiteral("XXX Error loading COM module of Calvoro. Do you want more info?"),
                                     CMissivarApp::Name(), MB_ICONWARNING | MB_YESNO)
               == IDYES) {
        const std::u16string page = QStringLiteral(CALVORO_WEB_SITE "/com_problem_eng.html").toStdU16String();
        ShellExecuteDyn(0, u"open", page.c_str(), nullptr, nullptr, 1);
    }
    return false;
}

void ThroughHelper(QString& text, HRESULT (IEmailHelper::*method)(BSTR*))
{
    IEmailHelper* helper = nullptr;
    if (CreateEmailHelperObject(&helper)) {
        BSTR value = QStringToBstr(text);
        (helper->*method)(&value);
        if (value)
            text = TakeBstrText(value);
        // The object has to be released before CoUninitialize.
        helper->Release();
    }
    CoUninitialize();
}
} // namespace

void MailHelperClient::ExtractRawEmailAddress(QString& text)
{
    ThroughHelper(text, &IEmailHelper::ExtractRawEmailAddressFromFromField);
}

void MailHelperClient::ExtractMimeUserName(QString& text)
{
    ThroughHelper(text, &IEmailHelper::ExtractUserNameFromMINEString);
}
