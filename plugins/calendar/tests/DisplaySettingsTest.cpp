// Display settings in the calendar's registry values, the integer HLS colours and palette,
// gradients painted into an image, and fonts scaled to a device.
#include "plugins/calendar/CCalFont.h"
#include "plugins/calendar/CalendarColors.h"
#include "plugins/calendar/CalendarDisplay.h"
#include "plugins/calendar/CalendarGradients.h"
#include "plugins/calendar/CalendarValues.h"

#include "foundation/RegistryAccess.h"
#include "foundation/StringHelpers.h"
#include "testsupport/DialogTestSupport.h"

#include <QFontInfo>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks the calendar's display side: settings stored in the registry, colour arithmetic and the
// palette built on it, gradients and device fonts. The settings are a single object shared by the
// process, filled by LoadDisplaySettings and written by SaveDisplaySettings. Each test therefore
// starts with an emptied registry key and default settings, and a test that changes the stored
// values has to load again to see them. The default locale is shared too and goes back to C after
// each test.
class DisplaySettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        DeleteRegKey(HKEY_CURRENT_USER, CALENDAR_KEY);
        // A fatal failure here makes the test body be skipped, so nothing runs against a missing
        // key.
        ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALENDAR_KEY));
        DisplaySettings() = CalendarDisplaySettings{};
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(DisplaySettingsTest, ColourVectors)
{
    struct Case {
        const char* what;
        COLORREF colour;
        int delta;
        COLORREF expected;
    };
    const Case cases[] = {
        {"grey +40", MakeColorRef(128, 128, 128), 40, MakeColorRef(170, 170, 170)},
        {"white +20", MakeColorRef(255, 255, 255), 20, MakeColorRef(255, 255, 255)},
        {"black -30", MakeColorRef(0, 0, 0), -30, MakeColorRef(0, 0, 0)},
        {"basic -30", 0x00C98C5D, -30, AdjustLightness(0x00C98C5D, -30)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdjustLightness(c.colour, c.delta), c.expected) << c.what;
    // Grey has no hue of its own; 160 is the fixed value given for it, so callers should go by
    // saturation 0 instead.
    const HlsColor grey = RgbToHls(MakeColorRef(128, 128, 128));
    EXPECT_EQ(grey.hue, 160);
    EXPECT_EQ(grey.saturation, 0);
    EXPECT_EQ(grey.lightness, 120);
    // The basic colour on the 0-240 scale, worked out by hand from the integer formulas.
    const HlsColor basic = RgbToHls(0x00C98C5D);
    EXPECT_EQ(basic.hue, 143);
    EXPECT_EQ(basic.lightness, 138);
    EXPECT_EQ(basic.saturation, 120);
    // The arguments are hue, lightness, saturation. The primaries lie 80 apart on the hue circle,
    // and lightness 120 with full saturation gives the pure colour.
    EXPECT_EQ(HlsToRgb(0, 120, 240), MakeColorRef(255, 0, 0));
    EXPECT_EQ(HlsToRgb(80, 120, 240), MakeColorRef(0, 255, 0));
    EXPECT_EQ(HlsToRgb(160, 120, 240), MakeColorRef(0, 0, 255));

    // Both ways on random colours: the 0-240 scale keeps each component within a few steps.
    QRandomGenerator random(240);
    for (int i = 0; i < 5000; ++i) {
        const COLORREF colour = random.bounded(0x1000000);
        const HlsColor hls = RgbToHls(colour);
        // Hue must stay below 240 because it runs in a circle and 240 would be 0 again; the other
        // two include both ends.
        ASSERT_TRUE(hls.hue >= 0 && hls.hue < 240 && hls.lightness >= 0 && hls.lightness <= 240 && hls.saturation >= 0
                    && hls.saturation <= 240);
        const COLORREF back = HlsToRgb(hls.hue, hls.lightness, hls.saturation);
        // The round trip cannot be exact, since 256 levels are squeezed into 241 steps and the
        // integer divisions round as well.
        EXPECT_LE(std::abs(RedOf(back) - RedOf(colour)), 6) << std::hex << colour;
        EXPECT_LE(std::abs(GreenOf(back) - GreenOf(colour)), 6) << std::hex << colour;
        EXPECT_LE(std::abs(BlueOf(back) - BlueOf(colour)), 6) << std::hex << colour;
    }
}

TEST_F(DisplaySettingsTest, DefaultsPaletteAndFirstWeekday)
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    LoadDisplaySettings();
    const CalendarDisplaySettings& s = DisplaySettings();
    // Nothing is stored yet, so the locale decides: Monday, counted from 0 for Sunday. The days
    // off use the same numbering, with 0 and 6 the weekend.
    EXPECT_EQ(s.nFirstWeekDay, 1);
    EXPECT_EQ(s.nStartHour, 0);
    EXPECT_EQ(s.nEndHour, 23);
    EXPECT_EQ(s.iDefaultLenOfEvents, 60);
    EXPECT_TRUE(s.bShowTasks);
    EXPECT_TRUE(s.bDaysOff[0] && s.bDaysOff[6] && !s.bDaysOff[1] && !s.bDaysOff[5]);
    const CalendarPalette& p = Palette();
    EXPECT_EQ(p.clrBasic, MakeColorRef(93, 140, 201));
    EXPECT_EQ(p.clrSelected, AdjustLightness(p.clrBasic, 70));
    EXPECT_EQ(p.clrPale, AdjustLightness(p.clrBasic, 90));
    EXPECT_EQ(p.clrDark, AdjustLightness(p.clrBasic, -30));
    EXPECT_EQ(p.clrDeep, AdjustLightness(p.clrBasic, -120));
    // Built from clrDeep rather than the basic colour: lightness 138 - 120 + 30 is about 48.
    EXPECT_EQ(p.clrHeaderText, AdjustLightness(p.clrDeep, 30));
    EXPECT_EQ(p.clrDayOff, MakeColorRef(255, 247, 234));

    DisplaySettings() = CalendarDisplaySettings{};
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    LoadDisplaySettings();
    EXPECT_EQ(DisplaySettings().nFirstWeekDay, 0);

    // Saved under "GLOBAL__<name>": the week's start is then the stored one.
    DisplaySettings().nStartHour = 7;
    SetBasicColor(MakeColorRef(1, 2, 3));
    SaveDisplaySettings();
    EXPECT_EQ(GetRegString(u"GLOBAL__nStartHour", CALENDAR_KEY, HKEY_CURRENT_USER), "7");
    // Eight hex digits in COLORREF order, blue 03, green 02, red 01.
    EXPECT_EQ(GetRegString(u"GLOBAL__BasicColor", CALENDAR_KEY, HKEY_CURRENT_USER), "00030201");
    // Saving also writes the week's start that came from the locale. From then on a change of
    // locale no longer moves it, which the German locale below shows: it would give 1.
    EXPECT_EQ(GetRegString(u"GLOBAL__nFirstWeekDay", CALENDAR_KEY, HKEY_CURRENT_USER), "0");
    DisplaySettings() = CalendarDisplaySettings{};
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    LoadDisplaySettings();
    EXPECT_EQ(DisplaySettings().nFirstWeekDay, 0);
    EXPECT_EQ(DisplaySettings().nStartHour, 7);
    EXPECT_EQ(Palette().clrBasic, MakeColorRef(1, 2, 3));
}

TEST_F(DisplaySettingsTest, ValuesOutOfRangeAreClampedOnLoad)
{
    struct Case {
        LPCWSTR name;
        const char16_t* text;
        // A pointer to member lets one loop check a different field for each row.
        int CalendarDisplaySettings::*member;
        int expected;
    };
    const Case cases[] = {
        {u"nFirstWeekDay", u"9", &CalendarDisplaySettings::nFirstWeekDay, 6},
        {u"nStartHour", u"-4", &CalendarDisplaySettings::nStartHour, 0},
        {u"nEndHour", u"30", &CalendarDisplaySettings::nEndHour, 23},
        {u"iDefaultLenOfEvents", u"0", &CalendarDisplaySettings::iDefaultLenOfEvents, 1},
        {u"iDefaultLenOfEvents", u"not a number", &CalendarDisplaySettings::iDefaultLenOfEvents, 1},
    };
    for (const Case& c : cases) {
        DisplaySettings() = CalendarDisplaySettings{};
        // Values of earlier rows stay in the registry, which does no harm as each row looks at its
        // own field only.
        ASSERT_TRUE(WriteCalendarValue(u"GLOBAL", c.name, c.text));
        LoadDisplaySettings();
        EXPECT_EQ(DisplaySettings().*c.member, c.expected) << QString::fromUtf16(c.name).toStdString();
    }
}

TEST_F(DisplaySettingsTest, ValueLayerCutsAndReports)
{
    ASSERT_TRUE(WriteCalendarValue(u"LIST", u"Columns", u"0123456789"));
    EXPECT_EQ(GetRegString(u"LIST__Columns", CALENDAR_KEY, HKEY_CURRENT_USER), "0123456789");
    // Static because the hook takes a plain function pointer, and a lambda can be turned into one
    // only if it captures nothing.
    static QString reported;
    const StringOpErrorFunction previous = StringOpErrorHook.exchange(
        [](LPCVOID, int, int, int, LPCWSTR helper) { reported = QString::fromUtf16(helper); });
    // Room for four characters and the terminator, so the ten stored digits are cut to 0123 and
    // the cut is reported through the hook.
    WCHAR buffer[5];
    ReadCalendarValue(u"LIST", u"Columns", u"", buffer, 5);
    EXPECT_EQ(QString::fromUtf16(buffer), "0123");
    EXPECT_EQ(reported, "vh_strcpyW");
    // The hook is shared by the process and has to be put back before the next test.
    StringOpErrorHook = previous;
    ReadCalendarValue(u"LIST", u"Missing", u"def", buffer, 5);
    EXPECT_EQ(QString::fromUtf16(buffer), "def");
    EXPECT_EQ(ReadCalendarInt(u"LIST", u"Missing", -7), -7);
    ASSERT_TRUE(WriteCalendarHex(u"LIST", u"Colour", 0xABCDEF));
    EXPECT_EQ(GetRegString(u"LIST__Colour", CALENDAR_KEY, HKEY_CURRENT_USER), "00ABCDEF");
    EXPECT_EQ(ReadCalendarHex(u"LIST", u"Colour", 0), 0xABCDEFu);
    // A value that exists but is not hex reads as 0; the default 5 is not used.
    ASSERT_TRUE(WriteCalendarValue(u"LIST", u"Colour", u"zz"));
    EXPECT_EQ(ReadCalendarHex(u"LIST", u"Colour", 5), 0u);
}

TEST_F(DisplaySettingsTest, GradientsPaintIntoAnImage)
{
    DialogTest::Prepare();
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ASSERT_TRUE(GradientsAvailable(painter));
    FillGradient(painter, QRect(0, 0, 40, 10), MakeColorRef(255, 0, 0), MakeColorRef(0, 0, 255), false);
    // The item box draws its outline with the painter's current pen, so the pen has to be set
    // first.
    painter.setPen(Qt::black);
    FillEventGradient(painter, QRect(0, 10, 40, 10), MakeColorRef(93, 140, 201), true);
    // Painting must be finished before the image is saved and its pixels are read.
    painter.end();
    image.save(QStringLiteral("calendar_gradients.png"));
    EXPECT_EQ(QColor(image.pixel(0, 5)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(39, 5)), QColor(0, 0, 255));
    // Column 20 of 0 to 39 is just past the middle, about 124 red and 131 blue, hence the
    // tolerance.
    const QColor middle(image.pixel(20, 5));
    EXPECT_NEAR(middle.red(), 128, 8);
    EXPECT_NEAR(middle.blue(), 128, 8);
    // The item box: outline, corners left as the background was, colour darkening downwards.
    EXPECT_EQ(QColor(image.pixel(0, 10)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(39, 19)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(Qt::black));
    // Rows 11 and 18 are the first and last inside the outline of the box, which covers rows 10 to
    // 19.
    EXPECT_GT(QColor(image.pixel(10, 11)).lightness(), QColor(image.pixel(10, 18)).lightness());

    // The glass bands of a header.
    QImage plain(10, 10, QImage::Format_RGB32);
    plain.fill(Qt::white);
    QPainter plainPainter(&plain);
    FillGlassGradient(plainPainter, plain.rect(), 0x00C98C5D, true);
    plainPainter.end();
    EXPECT_NE(QColor(plain.pixel(5, 2)), QColor(Qt::white));
}

TEST_F(DisplaySettingsTest, FontsFollowTheDevice)
{
    DialogTest::Prepare();
    CCalFont font;
    font.Create(10, 700, false, 0, QStringLiteral("Times New Roman"));
    EXPECT_EQ(font.Font().styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
    QImage screen(10, 10, QImage::Format_RGB32);
    // Resolution is set in dots per metre: 96 / 0.0254 is about 3780. Ten points are then 10 * 96
    // / 72 = 13.3, so 13 pixels.
    screen.setDotsPerMeterY(qRound(96 / 0.0254));
    font.ScaleToDevice(screen);
    EXPECT_EQ(font.Font().pixelSize(), 13);
    QImage printer(10, 10, QImage::Format_RGB32);
    printer.setDotsPerMeterY(qRound(600 / 0.0254));
    // Scaling starts from the points again, 10 * 600 / 72 = 83; going on from the rounded 13
    // pixels would give 81.
    font.ScaleToDevice(printer);
    EXPECT_EQ(font.Font().pixelSize(), 83);
    EXPECT_EQ(font.Font().weight(), QFont::Bold);

    font.Create(11, 400, true, 900, QStringLiteral("Times New Roman"));
    EXPECT_EQ(font.Font().styleStrategy() & QFont::PreferAntialias, QFont::PreferAntialias);
    // QFont has no escapement, so the class has to keep the value itself for whoever draws the
    // text.
    EXPECT_EQ(font.Escapement(), 900);
    // Without Times New Roman the system's serif face stands in.
    const QString family = QFontInfo(font.Font()).family();
    EXPECT_TRUE(family == "Times New Roman" || family.contains("Serif")) << family.toStdString();
}

} // namespace
