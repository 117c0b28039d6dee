// The main window answers the language lines that modules of the program ask for.
#include "foundation/CLang.h"
#include "foundation/HostLanguageText.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "platform/Bstr.h"
#include "platform/Messaging.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "testsupport/DialogTestSupport.h"

#include <gtest/gtest.h>

TEST(MainWindowLanguageText, AnswersModulesAndLeavesMissingLinesAlone)
{
    DialogTest::Prepare();
    ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
    WriteRegInt(u"_Setup_Security_AskForPassword", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    CPropertyAPPLICATION sheet(CQuillonApp::WindowTitle());
    sheet.OnInitDialog();

    // The mail helper asks for the charset that attachment names are saved in.
    EXPECT_EQ(HostLanguageText::Get(1319), QStringLiteral("iso-8859-1"));

    const WPARAM missing[] = {1317, WPARAM(GetAppLang().GetMaxId()) + 1};
    for (WPARAM line : missing) {
        BSTR text = nullptr;
        EXPECT_EQ(SendMessage(sheet.GetSafeHwnd(), WM_GET_LANGUAGE_TEXT, line, reinterpret_cast<LPARAM>(&text)), 0);
        EXPECT_EQ(text, nullptr) << line;
    }
    EXPECT_EQ(SendMessage(sheet.GetSafeHwnd(), WM_GET_LANGUAGE_TEXT, 1319, 0), 0) << "no place for the answer";
}
