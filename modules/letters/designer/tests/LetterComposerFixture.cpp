/*
 * Brings up, once per process, the application, the language table and the scripted presenter that
 * the dialog tests run on, and supplies helpers built on them. Prepare has to come first, because
 * views and dialogs need the application it ensures. Waiting means running the event loop, so a
 * modal dialog can be answered only by something armed beforehand, which is what OnNextModal does.
 */
#include "LetterComposerFixture.h"

#include "HtmlTestApp.h"
#include "foundation/RegistryAccess.h"
#include "modules/letters/dialog/CLetterCreatorDlg.h"
#include "modules/letters/pagebase/CFoliosetApp.h"
#include "foundation/CLang.h"
#include "platform/DialogService.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

namespace LetterComposerTest {

ScriptedDialogPresenter& Presenter()
{
    static ScriptedDialogPresenter presenter;
    return presenter;
}

void Prepare()
{
    static bool prepared = false;
    if (prepared)
        return;
    // Set before the work, so a setup stopped by a failed ASSERT is not started again by the next
    // caller.
    prepared = true;
    HtmlTest::EnsureApplication();
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
    ASSERT_TRUE(WriteRegString(u"szLanguagePath", QStringLiteral(LANGUAGE_FILE), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    CFoliosetApp::InitInstance();
    ASSERT_GT(CFoliosetApp::Lang().GetCount(), 0);
    DialogService::SetPresenter(&Presenter());
}

// Polls every 20 ms, because the caller arms it before the modal exists; the tick that finds one
// runs inside that modal's own loop.
void OnNextModal(const std::function<void(QWidget*)>& action)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Stopped before action runs: action may run events itself, and another tick would then
        // call it twice.
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

std::unique_ptr<CHtmlEditCtrl2> ShowMessage(const QString& folder, const QString& html)
{
    auto view = std::make_unique<CHtmlEditCtrl2>();
    const QString path = QDir(folder).filePath(u"message.html"_qs);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(html.toUtf8());
    file.close();
    view->resize(600, 400);
    view->show();
    view->Navigate(path);
    EXPECT_TRUE(view->WaitUntilComplete(30000));
    view->SetDesignMode(TRUE);
    return view;
}

HtmlPtr<IHTMLDocument2> DocumentOf(CHtmlEditCtrl2& view)
{
    HtmlPtr<IHTMLDocument2> document;
    EXPECT_EQ(view.GetDocument(document.Out()), S_OK);
    return document;
}

bool OpenAndWait(CLetterCreatorDlg& dialog)
{
    dialog.show();
    return RunEventsUntil([&] { return dialog.IsReady(); }, 60000);
}

QString MakePicture(const QString& folder, const QString& name, const QColor& color)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(color);
    const QString path = QDir(folder).filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

void Screenshot(QWidget* window, const QString& name)
{
    HtmlTest::SaveScreenshot(window, name);
}

} // namespace LetterComposerTest
