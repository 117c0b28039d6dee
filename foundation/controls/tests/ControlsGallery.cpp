/*
 * Gives the control tests a fixed starting point and the means to look at what a control paints.
 * Prepare runs first, as the rest needs the application; a test then shows its window with Show
 * and checks pixels or saves a picture with Shot. The settings are written to the user's registry
 * key, so they outlast a test.
 */
#include "ControlsGallery.h"

#include "foundation/RegistryAccess.h"
#include "testsupport/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <cstdlib>

namespace Gallery {
void Prepare()
{
    DialogTest::Prepare();
    QApplication::setStyle(QStringLiteral("Fusion"));
    for (LPCWSTR name : {u"Setup_wyglad_dont_use_xp_theme", u"Setup_wyglad_use_ordinary_xp_buttons_theme",
                         u"_Setup_ogolne_center_text_in_buttons", u"VH_ShowGridLinesInListControls", u"_COLOR_USE_CUSTOM"})
        WriteRegString(name, QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

void Show(QWidget* window)
{
    window->show();
    // A failed ASSERT returns from this helper alone; the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
}

QImage SampleIcon()
{
    QImage icon(32, 32, QImage::Format_RGB32);
    icon.fill(QColor(255, 0, 255));
    QPainter painter(&icon);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 30, 30));
    painter.drawEllipse(1, 1, 14, 14);
    painter.fillRect(2, 16, 6, 6, QColor(30, 180, 30));
    painter.fillRect(10, 16, 6, 6, QColor(30, 30, 220));
    return icon;
}

int ColouredPixels(QWidget* widget)
{
    const QImage picture = widget->grab().toImage();
    int coloured = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            const int spread = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)})
                - std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            // Spread is the largest channel minus the smallest: grey gives 0, the icon's red (220,
            // 30, 30) gives 190.
            if (spread > 100)
                ++coloured;
        }
    return coloured;
}

void Shot(QWidget* widget, const QString& name)
{
    DialogTest::SaveScreenshot(widget, name);
}
} // namespace Gallery
