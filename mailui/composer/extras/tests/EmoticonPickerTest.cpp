/*
 * Runs the emoticon dialog with a real browser view, once choosing a picture and once cancelling.
 * The fixture stores the settings and saves three small pictures in two folders before a dialog is
 * made. Each test acts from a callback while DoModal is running, then checks the result, the
 * chosen path and that the temporary index page is gone.
 */
#include "ExtrasTestSetup.h"

#include "foundation/DataFolders.h"
#include "foundation/html/CWebBrowser2.h"
#include "mailui/composer/extras/CSendEmail_InsertFaceDlg.h"

#include <QCoreApplication>
#include <QAbstractButton>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {
// The engine shares its drawing contexts; this is set before the application is made.
[[maybe_unused]] const bool g_sharedContexts = [] {
    // Runs during the initialization of the globals, ahead of main.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

class EmoticonPicker : public ExtrasTest {
protected:
    void SetUp() override
    {
        ExtrasTest::SetUp();
        m_install = QString::fromStdString(TestHome::Root()) + QStringLiteral("/install");
        SetMain(QStringLiteral("PATH"), m_install);
        SetMain(QStringLiteral("EMOTICONS_SORT_USING_FREQUENCY"), QStringLiteral("1"));
        SetMain(QStringLiteral("Tewak_ShowEmoticonFadeEffect"), QStringLiteral("1"));
        const QColor colours[] = {Qt::yellow, Qt::red, Qt::green};
        const QString names[] = {QStringLiteral("a smile.png"), QStringLiteral("it's #1.png"),
                                 QStringLiteral("zzz.png")};
        for (int i = 0; i < 3; ++i) {
            QImage picture(19, 19, QImage::Format_ARGB32);
            picture.fill(colours[i]);
            // The first two pictures go to the installation's folder and the third to the user's,
            // so the page has to draw on both.
            const QString folder =
                i < 2 ? m_install + QStringLiteral("/emoticons") : QString::fromUtf16(GetEmoticonsFolder());
            QDir().mkpath(folder);
            ASSERT_TRUE(picture.save(folder + u'/' + names[i]));
            m_paths << folder + u'/' + names[i];
        }
    }
    static int UseCount(const QString& path) { return EmoticonIndex::UseCount(path); }

    QString m_install;
    QStringList m_paths;
};
} // namespace

TEST_F(EmoticonPicker, AClickOnAPictureGivesItsPathAndCountsTheUse)
{
    // Chosen once before: it comes first.
    EmoticonIndex::CountUse(m_paths[2]);
    CSendEmail_InsertFaceDlg picker;
    QString indexPath;
    const int result = DialogTest::WhileModal([&] { return picker.DoModal(); }, [&](QWidget*) {
        // Kept outside the callback, since the file is looked for again after the dialog has
        // closed.
        indexPath = picker.IndexPath();
        EXPECT_TRUE(QFileInfo(indexPath).fileName().startsWith(u"_cv_tmp_##_insert_emoticon_index"));
        ASSERT_TRUE(picker.Browser()->WaitUntilComplete(30000));
        QVariant drawn;
        ASSERT_EQ(picker.Browser()->RunScript(QStringLiteral(
                                                  "Array.from(document.images).map(i => i.naturalWidth).join(',')"),
                                              &drawn),
                  S_OK);
        // An image that failed to load has a natural width of 0, so three times 19 shows that
        // every address worked, also the one with a quote and "#".
        EXPECT_EQ(drawn.toString(), QStringLiteral("19,19,19"));
        // The pictures are on screen (faded, so not in their full colour).
        const auto showsPictures = [&] {
            // A plain white background has a blue value of 255 and fails the test below, while
            // faded yellow or red keeps red high and blue lower. Looking at every second pixel is
            // enough for pictures 19 pixels wide.
            const QImage view = picker.Browser()->grab().toImage();
            for (int y = 0; y < view.height(); y += 2) {
                for (int x = 0; x < view.width(); x += 2) {
                    const QColor pixel = view.pixelColor(x, y);
                    if (pixel.blue() < 200 && pixel.red() > 200)
                        return true;
                }
            }
            return false;
        };
        // Painting can lag behind loading, so the view is grabbed again and again for up to ten
        // seconds.
        EXPECT_TRUE(RunEventsUntil(showsPictures, 10000));
        // The dialog's own picture leaves the page out; the view's picture goes in its place.
        QImage shot = picker.grab().toImage();
        QPainter(&shot).drawImage(picker.Browser()->pos(), picker.Browser()->grab().toImage());
        QDir().mkpath(QStringLiteral("screenshots"));
        EXPECT_TRUE(shot.save(QStringLiteral("screenshots/composer_emoticon_picker.png")));
        // The second picture by name: the one whose name has a quote and "#".
        ASSERT_EQ(picker.Browser()->RunScript(QStringLiteral("document.links[2].click()")), S_OK);
    });
    // The click on the link alone ends the dialog with IDOK; no button is pressed.
    EXPECT_EQ(result, IDOK);
    // The page order is "zzz.png" with its one use, then "a smile.png" and "it's #1.png" by name.
    // Index 2 in the page is therefore index 1 in m_paths.
    EXPECT_EQ(picker.GetSelectedEmoticon(), m_paths[1]);
    EXPECT_EQ(picker.GetSelectedEmoticonUrl().toLocalFile(), m_paths[1]);
    // The choice itself is counted, and only for the clicked picture.
    EXPECT_EQ(UseCount(m_paths[1]), 1);
    EXPECT_EQ(UseCount(m_paths[0]), 0);
    EXPECT_FALSE(QFileInfo::exists(indexPath));
}

TEST_F(EmoticonPicker, CancelChoosesNothingAndLeavesNoPage)
{
    // Held by pointer so that the test can destroy the dialog before its last check.
    auto picker = std::make_unique<CSendEmail_InsertFaceDlg>();
    QString indexPath;
    const int result = DialogTest::WhileModal([&] { return picker->DoModal(); }, [&](QWidget* shown) {
        indexPath = picker->IndexPath();
        EXPECT_TRUE(QFileInfo::exists(indexPath));
        // The Cancel button is found by its object name, "2".
        QTest::mouseClick(shown->findChild<QAbstractButton*>(QStringLiteral("2")), Qt::LeftButton);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(picker->GetSelectedEmoticon().isEmpty());
    // The page is looked for only after the dialog object is gone.
    picker.reset();
    EXPECT_FALSE(QFileInfo::exists(indexPath));
}
