// Printing a view to a PDF printer (rendered back with pdftoppm), the options dialog and the
// preview window.
#include "plugins/calendar/views/tests/ViewTestSupport.h"

#include "plugins/calendar/views/CCalendarPrintOptions.h"
#include "plugins/calendar/views/CPrintPreviewFrameWnd.h"

#include "plugins/calendar/CalendarColors.h"

#include "testsupport/TestHome.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>

using namespace ViewTest;

namespace {
bool HasColour(const QImage& image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 6 && std::abs(c.green() - colour.green()) < 6 && std::abs(c.blue() - colour.blue()) < 6)
                return true;
        }
    return false;
}
} // namespace

class ViewsPrint : public ViewCase {};

TEST_F(ViewsPrint, PdfShowsTheTitleAndLeavesPrivateItemsOut)
{
    const COLORREF colour = MakeColorRef(200, 30, 30);
    CAlarmEventHolder::Instance().GetLayer(0).m_clrLayerBkgnd = colour;
    TestGridView* view = MakeView(TestGridView::timeline);
    CAlarmEvent* secret = AddItem(m_layer, QStringLiteral("secret"), At(2024, 3, 4, 9), At(2024, 3, 4, 12));
    secret->m_bPrivate = TRUE;
    view->Refresh();
    const QString folder = QString::fromStdString(TestHome::Root());
    for (const bool withPrivate : {true, false}) {
        view->m_strPrintTitle = QStringLiteral("Team plan");
        view->m_bPrintPrivate = withPrivate ? 1 : 0;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = folder + (withPrivate ? QStringLiteral("/with.pdf") : QStringLiteral("/without.pdf"));
        printer.setOutputFileName(pdf);
        ASSERT_TRUE(view->PrintOn(printer));
        const QImage page = RenderPdf(pdf, 50);
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(HasColour(page, ToQColor(colour)), withPrivate);
        // The title: dark pixels in the top band of the page.
        bool titleInk = false;
        for (int y = 0; y < page.height() / 12 && !titleInk; ++y)
            for (int x = 0; x < page.width() && !titleInk; ++x)
                titleInk = page.pixelColor(x, y).lightness() < 80;
        EXPECT_TRUE(titleInk);
        // The private item is still on screen.
        EXPECT_TRUE(HasColour(Repaint(view), ToQColor(colour)));
    }
    // A printer that fails aborts the job, and the view is no longer busy.
    QPrinter broken(QPrinter::HighResolution);
    broken.setOutputFormat(QPrinter::PdfFormat);
    broken.setOutputFileName(folder + QStringLiteral("/no-such-folder/x.pdf"));
    EXPECT_FALSE(view->PrintOn(broken));
    EXPECT_FALSE(view->IsBusy());
}

TEST_F(ViewsPrint, OptionsAndPreview)
{
    const auto views = MakeCalendarWindows();
    TestGridView* view = views[1];
    AddItem(m_layer, QStringLiteral("plan"), At(2024, 3, 4, 9), At(2024, 3, 4, 12));
    view->Refresh();
    m_parent->show();

    // Cancel in the options: nothing opens, nothing changes.
    bool shown = false;
    DialogTest::WhileModal([&] { view->PrintPreview(); return 0; },
                           [](QWidget* dialog) {
                               dialog->findChild<QLineEdit*>(QStringLiteral("3073"))->setText(QStringLiteral("ignored"));
                               DialogTest::SaveScreenshot(dialog, QStringLiteral("calendar-print-options"));
                               dialog->findChild<QPushButton*>(QStringLiteral("2"))->click();
                           },
                           &shown);
    EXPECT_TRUE(shown);
    EXPECT_EQ(CPrintableView::OpenPreview(), nullptr);
    EXPECT_TRUE(view->m_strPrintTitle.isEmpty());

    // OK: the title reaches all five windows and the preview opens with the window hidden.
    DialogTest::WhileModal([&] { view->PrintPreview(); return 0; },
                           [](QWidget* dialog) {
                               dialog->findChild<QLineEdit*>(QStringLiteral("3073"))->setText(QStringLiteral("March"));
                               dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
                           });
    for (TestGridView* other : views)
        EXPECT_EQ(other->m_strPrintTitle, QStringLiteral("March"));
    CPrintPreviewFrameWnd* preview = CPrintableView::OpenPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), Host().Lang().GetText(2037));
    EXPECT_FALSE(m_parent->isVisible());
    EXPECT_TRUE(view->IsBusy());
    QCoreApplication::processEvents();
    DialogTest::SaveScreenshot(preview, QStringLiteral("calendar-print-preview"));

    // The preview's print button goes straight to the print dialog, without the options.
    bool printDialog = false;
    bool optionsAsked = true;
    DialogTest::WhileModal([&] { preview->PrintAction()->trigger(); return 0; },
                           [&](QWidget* dialog) {
                               printDialog = qobject_cast<QPrintDialog*>(dialog) != nullptr;
                               optionsAsked = dialog->findChild<QLineEdit*>(QStringLiteral("3073")) != nullptr;
                               qobject_cast<QDialog*>(dialog)->reject();
                           });
    EXPECT_TRUE(printDialog);
    EXPECT_FALSE(optionsAsked);

    // A second request only brings the open preview forward.
    view->DoPrintPreview();
    EXPECT_EQ(CPrintableView::OpenPreview(), preview);

    preview->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(CPrintableView::OpenPreview(), nullptr);
    EXPECT_TRUE(m_parent->isVisible());
    EXPECT_FALSE(view->IsBusy());

    // The whole window going away with a preview open takes the preview along.
    view->DoPrintPreview();
    ASSERT_NE(CPrintableView::OpenPreview(), nullptr);
    m_parent.reset();
    EXPECT_EQ(CPrintableView::OpenPreview(), nullptr);
}
