/*
 * Gives dialog tests a running QApplication, a prepared language table and registry, and a way to
 * act on a dialog that blocks its caller. A test environment makes the application before the
 * first test and destroys it after the last. Prepare() does its work once per program.
 * WhileModal() queues the action before it makes the blocking call, so the dialog's own event loop
 * carries it out.
 */
#include "testsupport/DialogTestSupport.h"

#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {
// QApplication keeps references to the argument count and array, so they must outlive it and
// cannot be locals of SetUp().
int g_argc = 1;
char g_name[] = "calvoro-dialog-test";
char* g_argv[] = {g_name, nullptr};

class ApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        m_app = std::make_unique<QApplication>(g_argc, g_argv);
        QApplication::setApplicationDisplayName(QStringLiteral("Calvoro 5.2"));
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

// Registered during static initialisation, before the tests run; googletest takes ownership of the
// object.
[[maybe_unused]] testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

const char kLanguageLines[] =
    "0001://Calvoro test language file\r\n"
    "0050:OK\r\n"
    "0051:Cancel\r\n"
    "0195:Yes\r\n"
    "0196:No\r\n"
    "0427:Don't show me this message again.\r\n"
    "2001:Translated caption\r\n"
    "2002:Translated label\r\n"
    "2003:Translated button\r\n";
} // namespace

namespace DialogTest {
void Prepare()
{
    static bool prepared = false;
    if (prepared)
        return;
    // Set before the steps below, so later calls do not repeat a first one that failed.
    prepared = true;
    const QString path = QString::fromStdString(TestHome::Root()) + QStringLiteral("/English.lan");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kLanguageLines);
    file.close();
    ASSERT_TRUE(GetAppLang().Load(path));
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY u"\\Confirmations"));
}

int WhileModal(const std::function<int()>& run, const std::function<void(QWidget*)>& action,
               bool* shown)
{
    bool acted = false;
    bool sawDialog = false;
    // The zero timer fires inside the dialog's own loop, once it is shown.
    QTimer::singleShot(0, [&] {
        acted = true;
        QWidget* modal = QApplication::activeModalWidget();
        sawDialog = modal != nullptr;
        if (sawDialog)
            action(modal);
    });
    const int result = run();
    // When run() came back without entering an event loop, the timer is still pending and its
    // lambda refers to locals of this function. Handling events here lets it fire while they still
    // exist.
    if (!acted)
        QApplication::processEvents();
    if (shown != nullptr)
        *shown = sawDialog;
    else
        EXPECT_TRUE(sawDialog) << "no modal dialog came up";
    return result;
}

void TypeFileName(QFileDialog* dialog, const QString& path)
{
    ASSERT_NE(dialog, nullptr);
    const QFileInfo file(path);
    dialog->setDirectory(file.absolutePath());
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr) << "the dialog's own file dialog is expected";
    name->setText(file.fileName());
}

void SaveScreenshot(QWidget* window, const QString& name)
{
    QDir().mkpath(QStringLiteral("screenshots"));
    EXPECT_TRUE(window->grab().save(QStringLiteral("screenshots/%1.png").arg(name)));
}
} // namespace DialogTest
