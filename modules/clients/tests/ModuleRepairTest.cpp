#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "modules/common/ICommonFun.h"
#include "platform/ComRuntime.h"
#include "platform/DialogService.h"
#include "modules/clients/ComModuleClients.h"
#include "modules/clients/IModuleRepairUi.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>

namespace {
class CountingUi : public IModuleRepairUi {
public:
    BOOL AskOpenModuleHelp() override
    {
        ++helpAsked;
        return FALSE;
    }
    int AskAboutAdminRights(HWND) override
    {
        ++rightsAsked;
        return IDABORT;
    }
    int helpAsked = 0;
    int rightsAsked = 0;
};

std::u16string ClassKey()
{
    WCHAR id[39];
    StringFromGUID2(CLSID_CommonFun, id, 39);
    return u"CLSID\\" + std::u16string(id);
}

// An installation folder with the built module in "COM_modules" and nothing registered.
class ModuleRepair : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_install = QString::fromStdString(TestHome::Root()) + u"/install"_qs;
        ASSERT_TRUE(QDir().mkpath(s_install + u"/COM_modules"_qs));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSELIN_MODULE), s_install + u"/COM_modules/Tesselin.dll"_qs));
        ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
        ASSERT_TRUE(WriteRegString(u"PATH", s_install, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    }
    void SetUp() override { SetModuleRepairUi(&m_ui); }
    void TearDown() override { SetModuleRepairUi(nullptr); }

    static QString s_install;
    CountingUi m_ui;
};
QString ModuleRepair::s_install;

BOOL CreateAndAskVersion(LONG& version)
{
    ICommonFun* fun = nullptr;
    const BOOL created = CreateCommonFunObject(IID_ICommonFun, reinterpret_cast<void**>(&fun));
    if (created) {
        fun->get_Version(&version);
        fun->Release();
    }
    CoUninitialize();
    return created;
}

TEST_F(ModuleRepair, AnUnregisteredModuleIsRegisteredSilently)
{
    // Nothing registered yet: the first use registers the module file.
    ASSERT_EQ(GetRegString(u"", (ClassKey() + u"\\InprocServer32").c_str(), HKEY_CLASSES_ROOT), QString());
    LONG version = 0;
    ASSERT_TRUE(CreateAndAskVersion(version));
    EXPECT_EQ(version, 4);
    EXPECT_EQ(GetRegString(u"", (ClassKey() + u"\\InprocServer32").c_str(), HKEY_CLASSES_ROOT),
              s_install + u"/COM_modules/Tesselin.dll"_qs);

    // The registration deleted while the program runs comes back on the next use.
    ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey().c_str()), ERROR_SUCCESS);
    version = 0;
    ASSERT_TRUE(CreateAndAskVersion(version));
    EXPECT_EQ(version, 4);
    EXPECT_EQ(m_ui.helpAsked, 0);

    std::string packed;
    std::string unpacked;
    const std::string text = "Subject: stored\r\n\r\n" + std::string(5000, 'x') + "\x80\x81\xff";
    ASSERT_TRUE(ZipCompressString(text, packed));
    EXPECT_LT(packed.size(), text.size());
    ASSERT_TRUE(ZipDecompressString(packed, unpacked));
    EXPECT_EQ(unpacked, text);
    unpacked = "untouched";
    EXPECT_FALSE(ZipDecompressString(packed.substr(0, 10), unpacked));
    EXPECT_EQ(unpacked, "untouched");
}

TEST_F(ModuleRepair, ABrokenModuleIsReportedOncePerModule)
{
    // Not a shared library at all.
    QFile broken(s_install + u"/COM_modules/Corvane.dll"_qs);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("MZ\x90\0 not an ELF file");
    broken.close();
    // An ELF file without the module exports: a copy of a plain library.
    ASSERT_TRUE(QFile::copy(QStringLiteral(NOT_A_MODULE),
                            s_install + u"/COM_modules/Orthane.dll"_qs));

    void* object = nullptr;
    EXPECT_FALSE(CreateEmailHelperObject(IID_IUnknown, &object));
    CoUninitialize();
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(m_ui.helpAsked, 1);
    EXPECT_FALSE(CreateEmailHelperObject(IID_IUnknown, &object));
    CoUninitialize();
    EXPECT_EQ(m_ui.helpAsked, 1);

    EXPECT_FALSE(CreateSpellCheckObject(IID_IUnknown, &object));
    CoUninitialize();
    EXPECT_EQ(m_ui.helpAsked, 2);
    // A module file that is missing altogether gets its own message too.
    EXPECT_FALSE(CreateTemplateDesignerObject(IID_IUnknown, &object));
    CoUninitialize();
    EXPECT_FALSE(CreateTemplateDesignerObject(IID_IUnknown, &object));
    CoUninitialize();
    EXPECT_EQ(m_ui.helpAsked, 3);
    // The helper program is not installed here, so it was never asked to start.
    EXPECT_EQ(m_ui.rightsAsked, 0);
}
QStringList WaitForLines(const QString& path, int count)
{
    QStringList lines;
    for (int i = 0; i < 100 && lines.size() < count; ++i) {
        QThread::msleep(50);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    return lines;
}

// The program's own boxes: the dialog service with the language file's lines.
TEST_F(ModuleRepair, TheUserIsAskedThroughTheDialogService)
{
    SetModuleRepairUi(nullptr);
    ASSERT_TRUE(GetAppLang().Load(QStringLiteral(LANGUAGES_DIR "/English.lan")));
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    // The help page opens in the registered browser, which records its arguments.
    const QString record = s_install + u"/browser-record"_qs;
    QFile browser(s_install + u"/browser"_qs);
    ASSERT_TRUE(browser.open(QIODevice::WriteOnly));
    browser.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(record).toUtf8());
    browser.close();
    browser.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(CreateRegKey(HKEY_CLASSES_ROOT, u"http\\shell\\open\\command"));
    ASSERT_TRUE(WriteRegString(u"", browser.fileName() + u" %1"_qs, u"http\\shell\\open\\command", HKEY_CLASSES_ROOT));
    ASSERT_TRUE(RepairComModule(ComModulePath(ComModuleId::CommonFun)));

    // "Missivar.dll" is not installed: the user is asked once, and Yes opens the help page.
    const QString problem = QString::fromUtf16(GetLangText(1472));
    ASSERT_TRUE(problem.contains(u'\n'));
    presenter.AnswerNextBox(IDYES);
    void* object = nullptr;
    EXPECT_FALSE(CreateComModuleObject(ComModuleId::MailAddressBook, IID_IUnknown, &object));
    CoUninitialize();
    EXPECT_FALSE(CreateComModuleObject(ComModuleId::MailAddressBook, IID_IUnknown, &object));
    CoUninitialize();
    EXPECT_EQ(presenter.Shown(), QStringList{u"box||%1|%2"_qs.arg(problem).arg(MB_ICONWARNING | MB_YESNO)});
    EXPECT_EQ(WaitForLines(record, 1), QStringList{u"https://www.calvoro.com/com_problem_eng.html"_qs});

    // The helper's missing rights: line 445 under line 46, Abort when no box could be shown.
    IModuleRepairUi* ui = ModuleRepairUi();
    presenter.AnswerNextBox(IDRETRY);
    EXPECT_EQ(ui->AskAboutAdminRights(0), IDRETRY);
    presenter.AnswerNextBox(IDIGNORE);
    EXPECT_EQ(ui->AskAboutAdminRights(0), IDIGNORE);
    EXPECT_EQ(presenter.Shown().last(), u"box|WARNING!|Calvoro update process does not have an administrative "
                                        "rights to your system!\nIt can prevent it to do proper changes to "
                                        "configuration of Calvoro.|%1"_qs.arg(MB_ICONWARNING | MB_ABORTRETRYIGNORE));
    DialogService::SetPresenter(nullptr);
    EXPECT_EQ(ui->AskAboutAdminRights(0), IDABORT);
    EXPECT_FALSE(ui->AskOpenModuleHelp());
}
} // namespace
