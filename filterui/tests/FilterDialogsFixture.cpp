/*
 * Sets up what the filter dialog tests run on, from the language file and store installation to a
 * registry list of mobile devices, and lends the test's scripted presenter to the dialog service
 * for the length of one test.
 */
#include "filterui/tests/FilterDialogsFixture.h"

#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "mail/filters/MobileDevice.h"
#include "mail/tests/StoreTestInstall.h"
#include "platform/DialogService.h"
#include "platform/WideText.h"
#include "testsupport/DialogTestSupport.h"

#include <QPushButton>

namespace FilterDialogs {

void Prepare()
{
    DialogTest::Prepare();
    ASSERT_TRUE(GetAppLang().Load(QStringLiteral(LANGUAGE_FILE)));
    StoreTestInstall::Prepare();
}

void SetMobileDevices(const QStringList& names)
{
    const char16_t* key = CALVORO_MAIN_KEY u"\\MobileDevices";
    // Dropping the key first keeps devices of a longer, earlier list from staying behind under
    // higher numbers.
    DeleteRegKey(HKEY_CURRENT_USER, key);
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, key));
    for (int i = 0; i < names.size(); ++i) {
        WriteRegString(Wide(QStringLiteral("%1_Mobile_device_friendly_name").arg(i)), names[i], key, HKEY_CURRENT_USER);
        WriteRegString(Wide(QStringLiteral("%1_Mobile_device_email").arg(i)), names[i] + QStringLiteral("@sms.example.org"), key,
                       HKEY_CURRENT_USER);
        WriteRegString(Wide(QStringLiteral("%1_Mobile_device_max_char").arg(i)), QStringLiteral("160"), key,
                       HKEY_CURRENT_USER);
    }
    LoadMobileDevices();
}

void PressOk(QWidget* dialog)
{
    QPushButton* ok = Control<QPushButton>(dialog, QStringLiteral("IDOK"));
    ASSERT_NE(ok, nullptr);
    ok->click();
}
} // namespace FilterDialogs

void FilterDialogsTest::SetUp()
{
    FilterDialogs::Prepare();
    DialogService::SetPresenter(&boxes);
}

void FilterDialogsTest::TearDown()
{
    // The presenter is a member of the test object, so the service has to let go of it before that
    // object is destroyed.
    DialogService::SetPresenter(nullptr);
}
