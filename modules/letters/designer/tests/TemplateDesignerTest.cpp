// The module's object as the composer uses it: registration, Version, a wrong document,
// and EditTemplate's working folder with and without one of the caller's.
#include "LetterComposerFixture.h"

#include "HtmlTestApp.h"

#include "foundation/BstrConversion.h"
#include "foundation/DataFolders.h"
#include "foundation/RegisterComModule.h"
#include "foundation/RegistryAccess.h"
#include "modules/letters/designer/ITemplateDesigner.h"
#include "platform/ComRuntime.h"
#include "platform/WideText.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ModuleObjectTest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace LetterComposerTest;

namespace {

// An object that is no HTML document.
class PlainObject final : public IUnknown {
public:
    // Answers for IUnknown alone, so a query for a document interface gets E_NOINTERFACE and a
    // null pointer.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    // The object lives on the test's stack, so reaching zero deletes nothing. The count starts at
    // 1 for the test's own hold.
    ULONG Release() override { return --m_refs; }

private:
    ULONG m_refs = 1;
};

QPushButton* ApplyButton(QWidget* dialog)
{
    // The dialog names its buttons after their command ids: IDOK is 1, IDCANCEL is 2.
    return dialog->findChild<QPushButton*>(u"1"_qs);
}

QPushButton* CancelButton(QWidget* dialog)
{
    return dialog->findChild<QPushButton*>(u"2"_qs);
}

QStringList LetterFolders()
{
    // Only the star is a wildcard here; the # signs match themselves. The names come back without
    // the temp folder's path.
    return QDir(QString::fromUtf16(GetTempFilesFolder())).entryList({u"_cv_tmp_##_LetterCreator_*"_qs}, QDir::Dirs);
}

class TemplateDesignerObject : public ModuleObjectTest<ITemplateDesigner, CLSID_TemplateDesigner> {
protected:
    static void SetUpTestSuite()
    {
        Prepare();
        // Registers once for the whole suite; RegistrationAndVersion then reads back the keys this
        // leaves under the current user.
        ASSERT_TRUE(RegisterComModule(TRUE, QStringLiteral(FOLIOSET_MODULE)));
    }

    // Runs EditTemplate while action works on the dialog once its preview is ready. The
    // dialog is the module's own: the test knows it only as a widget.
    HRESULT Edit(IUnknown* document, const QString& folder, const std::function<void(QWidget*)>& action)
    {
        // Hooked up before the call, because EditTemplate returns only after its dialog has
        // closed. ASSERT leaves just this lambda, so a wrong or unready dialog means action isn't
        // run.
        OnNextModal([action](QWidget* dialog) {
            ASSERT_EQ(dialog->objectName(), u"102"_qs);
            ASSERT_TRUE(RunEventsUntil([dialog] { return dialog->property("ready").toBool(); }, 60000));
            action(dialog);
        });
        // A null QString becomes a null BSTR pointer, which asks the module to make a folder of
        // its own.
        return m_object->EditTemplate(document, folder.isNull() ? nullptr : QStringToBstr(folder), 0);
    }
};

TEST_F(TemplateDesignerObject, RegistrationAndVersion)
{
    const QString clsid = u"CLSID\\{9699015B-5B75-4F6C-807B-CF050B064B00}"_qs;
    EXPECT_EQ(GetRegString(nullptr, Wide(u"Software\\Classes\\"_qs + clsid + u"\\ProgID"_qs), HKEY_CURRENT_USER),
              u"Folioset.TemplateDesigner.1"_qs);
    // Only the end of the path is compared, since the directory depends on where the module was
    // built.
    EXPECT_TRUE(GetRegString(nullptr, Wide(u"Software\\Classes\\"_qs + clsid + u"\\InprocServer32"_qs), HKEY_CURRENT_USER)
                    .endsWith(u"Folioset.dll"_qs));
    EXPECT_EQ(GetRegString(u"ThreadingModel", Wide(u"Software\\Classes\\"_qs + clsid + u"\\InprocServer32"_qs),
                           HKEY_CURRENT_USER),
              u"Apartment"_qs);
    EXPECT_EQ(GetRegString(nullptr, u"Software\\Classes\\Folioset.TemplateDesigner\\CurVer", HKEY_CURRENT_USER),
              u"Folioset.TemplateDesigner.1"_qs);
    // Starts at 0 so that the 1 checked below can only come from the call.
    LONG version = 0;
    EXPECT_EQ(m_object->get_Version(&version), S_OK);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(m_object->get_Version(nullptr), E_INVALIDARG);
}

TEST_F(TemplateDesignerObject, NonDocumentIsRefusedWithoutADialog)
{
    PlainObject plain;
    // The folder is a usable one, which leaves the object as the reason for the refusal.
    EXPECT_EQ(m_object->EditTemplate(&plain, QStringToBstr(u"/tmp"_qs), 0), E_INVALIDARG);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(TemplateDesignerObject, WithoutDocumentItsOwnFolderIsMadeAndRemoved)
{
    // Another call's folder of the same name prefix stays untouched.
    const QString others = QString::fromUtf16(GetTempFilesFolder()) + u"/_cv_tmp_##_LetterCreator_other"_qs;
    ASSERT_TRUE(QDir().mkpath(others));
    // A file inside the other folder shows afterwards that its contents survived too, not just the
    // directory.
    QFile keep(others + u"/keep.txt"_qs);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    QString seen;
    const HRESULT result = Edit(nullptr, QString(), [&](QWidget* dialog) {
        // With no message there is nothing to apply to, so the dialog disables Apply.
        EXPECT_FALSE(ApplyButton(dialog)->isEnabled());
        // The folder has to be looked up while the dialog is open, as it is gone once EditTemplate
        // returns. Skipping the planted name leaves the one this call made; if none was made, seen
        // stays empty and the prefix check below fails.
        const QStringList folders = LetterFolders();
        for (const QString& folder : folders)
            if (folder != u"_cv_tmp_##_LetterCreator_other"_qs)
                seen = folder;
        EXPECT_TRUE(QFileInfo::exists(QString::fromUtf16(GetTempFilesFolder()) + u"/"_qs + seen + u"/__LcPreviewPane.html"_qs));
        CancelButton(dialog)->click();
    });
    // S_FALSE reports a cancelled dialog, S_OK an applied one.
    EXPECT_EQ(result, S_FALSE);
    EXPECT_TRUE(seen.startsWith(u"_cv_tmp_##_LetterCreator_"_qs)) << seen.toStdString();
    EXPECT_EQ(LetterFolders(), QStringList{u"_cv_tmp_##_LetterCreator_other"_qs});
    EXPECT_TRUE(QFile::exists(others + u"/keep.txt"_qs));
}

TEST_F(TemplateDesignerObject, CallersFolderIsKeptAndApplyAnswersOk)
{
    const QString folder = HtmlTest::NewFolder();
    auto message = ShowMessage(folder, u"<html><body><p>Hello there</p></body></html>"_qs);
    auto document = DocumentOf(*message);
    EXPECT_EQ(Edit(document.Get(), folder, [](QWidget* dialog) {
                  EXPECT_TRUE(ApplyButton(dialog)->isEnabled());
                  ApplyButton(dialog)->click();
              }),
              S_OK);
    // The preview page written by the dialog is still there after it closed, so a folder given by
    // the caller is not cleaned up.
    EXPECT_TRUE(QFileInfo::exists(folder + u"/__LcPreviewPane.html"_qs));
    // A second run on the same folder and document shows that both remain usable after Apply.
    EXPECT_EQ(Edit(document.Get(), folder, [](QWidget* dialog) { CancelButton(dialog)->click(); }), S_FALSE);
    EXPECT_TRUE(QFileInfo::exists(folder + u"/message.html"_qs));
}

} // namespace
