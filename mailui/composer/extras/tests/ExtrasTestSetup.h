/*
 * Gives tests a common fixture that prepares the application, loads the language file and puts a
 * scripted presenter in place of real message boxes. Its static helpers write and read main-key
 * values and create files. A derived SetUp calls this one first and then adds its own settings.
 */
#pragma once
// What every test of the composer's helpers starts from: the application, the product's
// English language file and the main key, and a scripted answer to every box.
#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "platform/DialogService.h"
#include "platform/WideText.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>

class ExtrasTest : public testing::Test {
protected:
    void SetUp() override
    {
        DialogTest::Prepare();
        ASSERT_TRUE(GetAppLang().Load(QStringLiteral(LANGUAGE_FILE)));
        m_presenter = std::make_unique<ScriptedDialogPresenter>();
        // The service gets a plain pointer while the fixture keeps ownership, so TearDown takes it
        // back before m_presenter is destroyed.
        DialogService::SetPresenter(m_presenter.get());
    }
    void TearDown() override { DialogService::SetPresenter(nullptr); }

    static void SetMain(const QString& name, const QString& value)
    {
        // A failed ASSERT leaves only this helper; the test is marked as failed but goes on.
        ASSERT_TRUE(WriteRegString(Wide(name), value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    }
    static QString Main(const QString& name) { return GetRegString(Wide(name), CALVORO_MAIN_KEY, HKEY_CURRENT_USER); }
    // Tells a missing value from an empty one, which the text from Main alone does not show.
    static bool HasMain(const QString& name)
    {
        QString value;
        return ReadRegString(Wide(name), value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }
    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        // Creates missing parent folders first, because opening a file for writing does not.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    std::unique_ptr<ScriptedDialogPresenter> m_presenter;
};
