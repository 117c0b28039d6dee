#pragma once
// The module object as a test case holds it: created by its class id with the modules
// registered, a language host, a scripted dialog presenter and an empty book per case.
#include "foundation/BstrConversion.h"
#include "foundation/DataFolders.h"
#include "foundation/RegisterComModule.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CEditWindowHandle.h"
#include "modules/addressbook/ContactStore.h"
#include "modules/addressbook/IMailAddressBook.h"
#include "platform/DialogService.h"
#include "platform/VariantStringList.h"
#include "plugins/calendar/tests/LanguageHost.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ModuleObjectTest.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/TestHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

// Each test program includes it once; the module object type is local to it.
namespace {

inline QStringList TakeList(VARIANT& list)
{
    QStringList items;
    VariantToStringArray(items, &list, TRUE);
    return items;
}

class AddressBookModule : public ModuleObjectTest<IMailAddressBook, CLSID_MailAddressBook> {
protected:
    static void SetUpTestSuite()
    {
        DialogTest::Prepare();
        ASSERT_TRUE(RegisterComModule(TRUE, QStringLiteral(MISSIVAR_MODULE)));
        ASSERT_TRUE(RegisterComModule(TRUE, QStringLiteral(CORVANE_MODULE)));
    }

    void SetUp() override
    {
        ModuleObjectTest::SetUp();
        DialogService::SetPresenter(&m_presenter);
    }

    void TearDown() override
    {
        for (int id : m_opened)
            m_object->ReleaseWAB(id);
        DialogService::SetPresenter(nullptr);
        // Every case starts on an empty book.
        QFile::remove(m_bookFile);
        QFile::remove(m_bookFile + QStringLiteral("-wal"));
        QFile::remove(m_bookFile + QStringLiteral("-shm"));
        ModuleObjectTest::TearDown();
    }

    int Open()
    {
        const HRESULT id = m_object->InitializeWAB();
        EXPECT_GE(id, 0);
        m_opened.push_back(id);
        return id;
    }

    // A container on a book of contacts given as name, address, name, address...
    int OpenWith(const QStringList& contacts)
    {
        const int id = Open();
        for (qsizetype i = 0; i + 1 < contacts.size(); i += 2)
            EXPECT_EQ(m_object->AddNewContact(id, QStringToBstr(contacts.at(i + 1)), QStringToBstr(contacts.at(i)), 0), S_OK);
        return id;
    }

    QStringList AllContacts(int id)
    {
        VARIANT list;
        VariantInit(&list);
        EXPECT_EQ(m_object->GetAllContacts(&list, id), S_OK);
        return TakeList(list);
    }

    // The pairs for the text of a field, and what the field shows afterwards.
    QStringList Resolve(int id, const QString& text, QString* shown = nullptr, INT expand = 0, LONG owner = kNoDialogOwner,
                        HRESULT expected = S_OK, INT field = 0)
    {
        m_edit.setText(text);
        VARIANT names;
        VariantInit(&names);
        EXPECT_EQ(m_object->FinallResolveNames(id, owner, LONG(m_editHandle.Handle()), &names, field, expand),
                  expected)
            << qPrintable(text);
        if (shown)
            *shown = m_edit.text();
        return TakeList(names);
    }

    ScriptedDialogPresenter m_presenter;
    LanguageHost m_host;
    QLineEdit m_edit;
    CEditWindowHandle m_editHandle{&m_edit};
    std::vector<int> m_opened;
    const QString m_bookFile = QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/AddressBook.db");
};

inline QPushButton* Button(QWidget* dialog, const char* name)
{
    auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    EXPECT_NE(button, nullptr) << name;
    return button;
}

} // namespace
