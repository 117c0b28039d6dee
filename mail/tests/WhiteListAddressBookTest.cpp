// The white list with the real address book module behind it.
#include "foundation/RegisterComModule.h"
#include "foundation/RegistryAccess.h"
#include "mail/filters/WhiteList.h"
#include "mail/filters/WhiteListAddressBook.h"
#include "testsupport/DialogTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Walks one contact through the module and back: unknown at first, white-listed once added, and
// refused when added a second time.
TEST(WhiteListAddressBookTest, ContactAddedThroughTheModuleIsWhiteListed)
{
    DialogTest::Prepare();
    ASSERT_TRUE(RegisterComModule(TRUE, QStringLiteral(MISSIVAR_MODULE)));
    ASSERT_TRUE(RegisterComModule(TRUE, QStringLiteral(CORVANE_MODULE)));
    ASSERT_TRUE(WriteRegInt(u"_Setup_EMAIL_FILTRY_WHITE_LIST_AddAB", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    WhiteListAddressBook book;
    SetWhiteListAddressBook(&book);
    MAILDETAILS message;
    message.sFrom = QStringLiteral("Dora <dora@x.org>");
    message.sFromRaw = message.sFrom;
    ResetAddressBookCacheTime();
    EXPECT_FALSE(IsSenderWhiteListed(message, nullptr, FALSE));
    EXPECT_TRUE(AddContactToAddressBook(QStringLiteral("dora@x.org"), QStringLiteral("Dora"), nullptr));
    // The lookup above may have cached the contacts without Dora, so they have to be read again.
    ResetAddressBookCacheTime();
    EXPECT_TRUE(IsSenderWhiteListed(message, nullptr, FALSE));
    EXPECT_FALSE(AddContactToAddressBook(QStringLiteral("dora@x.org"), QStringLiteral("Dora"), nullptr))
        << "already in the book";
    // The registered book is a local variable and must be withdrawn before it goes out of scope.
    // The ASSERTs, which can leave the test early, all come before it is registered.
    SetWhiteListAddressBook(nullptr);
}

} // namespace
