#include "settings/SmtpServerDetection.h"

#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "modules/clients/ComModuleClients.h"
#include "modules/mailhelper/IEmailHelper.h"
#include "platform/ComRuntime.h"
#include "platform/VariantStringList.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <atomic>
#include <memory>
#include <thread>

namespace {
constexpr LPCWSTR kRunningValue = u"DNS_detection4";
// The process's own guard: a mark in the store left by a process that ended mid look-up
// must not block detection for good, so the store's mark is written for others only.
std::atomic<bool> g_running{false};

QLineEdit* Field(QWidget* page, int id)
{
    return page != nullptr ? page->findChild<QLineEdit*>(QString::number(id)) : nullptr;
}

void SetRunningMark(bool running)
{
    CRegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_SET_VALUE))
        return;
    if (running)
        key.WriteString(kRunningValue, u"1");
    else
        key.DeleteValue(kRunningValue);
    key.Flush();
}

QStringList LookUpExchangers(const QString& domain)
{
    QStringList hosts;
    IEmailHelper* helper = nullptr;
    if (!CreateEmailHelperObject(IID_IEmailHelper, reinterpret_cast<void**>(&helper)) || helper == nullptr) {
        CoUninitialize();
        return hosts;
    }
    BSTR name = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(domain.utf16()), UINT(domain.size()));
    VARIANT result;
    VariantInit(&result);
    // The module frees the name it is given.
    if (SUCCEEDED(helper->GetMXRecordsFromDnsForServer(name, &result, FALSE)))
        VariantToStringArray(hosts, &result, TRUE);
    helper->Release();
    CoUninitialize();
    return hosts;
}
} // namespace

void ClearStaleSmtpServerDetectionMark()
{
    if (!g_running)
        SetRunningMark(false);
}

bool IsSmtpServerDetectionRunning()
{
    return g_running;
}

void StartSmtpServerDetection(QWidget* page, int emailControlId, int smtpControlId)
{
    const QLineEdit* email = Field(page, emailControlId);
    const QLineEdit* smtp = Field(page, smtpControlId);
    if (email == nullptr || smtp == nullptr || !smtp->text().isEmpty())
        return;
    const QString address = email->text();
    const qsizetype at = address.indexOf(u'@');
    if (at < 0)
        return;
    const QString domain = address.mid(at + 1).trimmed();
    if (domain.isEmpty())
        return;
    bool expected = false;
    if (!g_running.compare_exchange_strong(expected, true))
        return;
    SetRunningMark(true);
    auto info = std::make_unique<SMTP_DETECT_INFO>();
    info->page = page;
    info->emailControlId = emailControlId;
    info->smtpControlId = smtpControlId;
    info->domain = domain;
    std::thread(SmtpServerDetectionThread, info.release()).detach();
}

void SmtpServerDetectionThread(SMTP_DETECT_INFO* info)
{
    std::unique_ptr<SMTP_DETECT_INFO> request(info);
    const QStringList hosts = LookUpExchangers(request->domain);
    // Reported on the window thread, which fills the field only when the page still exists
    // and the user has not typed a server meanwhile.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [page = request->page, smtpId = request->smtpControlId, hosts] {
            if (QLineEdit* smtp = Field(page.data(), smtpId); smtp != nullptr && !hosts.isEmpty() && smtp->text().isEmpty())
                smtp->setText(hosts.first());
            SetRunningMark(false);
            g_running = false;
        },
        Qt::QueuedConnection);
}
