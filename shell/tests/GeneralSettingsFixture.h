#pragma once
// What the tests of the general settings pages share: the program with the English
// language file, a scripted dialog presenter, and an installation folder with a blank in
// its name, set as the main-key value "PATH".
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "platform/DialogService.h"
#include "settings/tests/SettingsTestProgram.h"
#include "shell/tests/ProgramRun.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QWidget>

class GeneralSettings : public testing::Test {
protected:
    void SetUp() override
    {
        SettingsTest::Prepare();
        // A main window closed by an earlier test leaves the dialog service closing.
        DialogService::SetClosing(false);
        DialogService::SetPresenter(&presenter);
        install = QString::fromStdString(TestHome::Root()) + QStringLiteral("/Calvoro Install");
        ASSERT_TRUE(QDir().mkpath(install));
        ASSERT_TRUE(WriteRegString(u"PATH", install, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    }
    void TearDown() override { DialogService::SetPresenter(nullptr); }

    template <class Control = QWidget>
    static Control* Find(QWidget* page, int id)
    {
        auto* control = page->findChild<Control*>(QString::number(id));
        EXPECT_NE(control, nullptr) << "control " << id;
        return control;
    }
    // Clicks Apply and lets the page take its snapshot.
    static void Apply(QWidget* page, int applyId = 1043)
    {
        auto* apply = Find<QAbstractButton>(page, applyId);
        ASSERT_TRUE(apply->isEnabled()) << "nothing to apply";
        apply->click();
        SettingsTest::RunPosted();
    }
    static void WriteMain(LPCWSTR name, const QString& value)
    {
        ASSERT_TRUE(WriteRegString(name, value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    }
    static void DeleteMain(LPCWSTR name)
    {
        CRegistryKey key;
        if (key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_SET_VALUE))
            key.DeleteValue(name);
    }

    // Recording stand-ins for the sound player ("pw-play"), the desktop's opener
    // ("xdg-open") and a browser ("browser", registered for http) put first on the search
    // path; gives the record they all write to.
    static QString InstallRecordingTools();

    ScriptedDialogPresenter presenter;
    QString install;
};
