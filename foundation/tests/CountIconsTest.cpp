// Icons drawn at run time: the count icons for a range of counts (saved as pictures for a
// person to look at), the text-size rule, the plain square, the cross and the holder.
#include "foundation/CIcon.h"
#include "foundation/CountIcons.h"
#include "foundation/SystemColors.h"
#include "testsupport/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QFontMetrics>

namespace {
constexpr UINT kDateIcon = 8041;

class CountIcons : public testing::Test {
protected:
    void SetUp() override
    {
        DialogTest::Prepare();
        static CIcon first; // fixes the process-wide size
    }
};

QFont CountFont(int height)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(height);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

bool Fits(const QString& text, int height, int size)
{
    const QFontMetrics metrics(CountFont(height));
    return metrics.horizontalAdvance(text) < size && metrics.height() < size;
}

// The pixels where two pictures of the same size differ.
QRect DifferenceBox(const QImage& a, const QImage& b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage TakeImage(HICON icon)
{
    const QImage image = GetIconImage(icon);
    DestroyIcon(icon);
    return image;
}
} // namespace

TEST_F(CountIcons, CountsAreDrawnInsideTheSquareAndSavedForAPerson)
{
    const int size = CIcon::GetIconSize();
    ASSERT_EQ(size, 16) << "the offscreen screen is not 120 dpi";
    const QImage bare = TakeImage(MakeCountIcon(kDateIcon, RGB(0, 0, 0), 0, FALSE));
    ASSERT_FALSE(bare.isNull());
    EXPECT_EQ(bare.size(), QSize(size, size));
    QDir().mkpath(QStringLiteral("icons"));

    for (int count : {0, 1, 9, 10, 99, 100, 1000}) {
        SCOPED_TRACE(count);
        const QImage icon = TakeImage(MakeCountIcon(kDateIcon, RGB(0, 0, 0), count, FALSE));
        ASSERT_EQ(icon.size(), QSize(size, size));
        icon.save(QStringLiteral("icons/count_%1.png").arg(count));
        icon.scaled(size * 8, size * 8).save(QStringLiteral("icons/count_%1_x8.png").arg(count));

        const QRect ink = DifferenceBox(bare, icon);
        if (count == 0) {
            EXPECT_TRUE(ink.isEmpty());
            continue;
        }
        ASSERT_FALSE(ink.isEmpty());
        const QString text = QString::number(count);
        const int height = IconTextHeight(text, QStringLiteral("Times New Roman"), false, size);
        if (height > 10) {
            // The chosen size is the largest that fits, and the text is centred.
            EXPECT_TRUE(Fits(text, height, size));
            EXPECT_FALSE(height < 40 && Fits(text, height + 1, size));
            EXPECT_LE(std::abs(ink.left() - (size - 1 - ink.right())), 2) << ink.left() << " " << ink.right();
            EXPECT_GT(ink.left(), 0);
            EXPECT_LT(ink.right(), size - 1);
        } else {
            // Nothing from 40 down to 11 fits: drawn at 10 and clipped by the square.
            EXPECT_EQ(height, 10);
            EXPECT_FALSE(Fits(text, 11, size));
        }
    }
    EXPECT_EQ(IconTextHeight(QStringLiteral("1000"), QStringLiteral("Times New Roman"), false, size), 10);
    EXPECT_GT(IconTextHeight(QStringLiteral("9"), QStringLiteral("Times New Roman"), false, size), 10);
}

TEST_F(CountIcons, CrossAndPlainSquares)
{
    const int size = CIcon::GetIconSize();
    const QImage crossed = TakeImage(MakeCountIcon(kDateIcon, RGB(0, 0, 0), 17, TRUE));
    crossed.scaled(size * 8, size * 8).save(QStringLiteral("icons/count_17_crossed_x8.png"));
    for (const QPoint& corner : {QPoint(0, 0), QPoint(size - 1, size - 1), QPoint(0, size - 1), QPoint(size - 1, 0)})
        EXPECT_EQ(crossed.pixelColor(corner), QColor(255, 0, 0)) << corner.x() << "," << corner.y();
    // The cross lies over the number: the centre is red as well.
    EXPECT_EQ(crossed.pixelColor(size / 2, size / 2), QColor(255, 0, 0));

    const QImage plain = TakeImage(MakeNumberIcon(RGB(10, 120, 200), RGB(255, 255, 255), 0));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            ASSERT_EQ(plain.pixelColor(x, y), QColor(10, 120, 200));
    const QImage numbered = TakeImage(MakeNumberIcon(RGB(10, 120, 200), RGB(255, 255, 255), 42));
    numbered.scaled(size * 8, size * 8).save(QStringLiteral("icons/number_42_x8.png"));
    EXPECT_FALSE(DifferenceBox(plain, numbered).isEmpty());

    // A missing resource leaves the button face with the number.
    const QImage missing = TakeImage(MakeCountIcon(9999, RGB(0, 0, 0), 0, FALSE));
    EXPECT_EQ(missing.pixelColor(0, 0), ColorRefToQColor(GetSysColor(COLOR_BTNFACE)));
}

TEST_F(CountIcons, HolderDestroysEachIconOnce)
{
    const int before = CountLiveIcons();
    {
        CIcon holder;
        CIcon empty;
        holder.SetIcon(MakeNumberIcon(RGB(0, 0, 0), RGB(255, 255, 255), 3));
        EXPECT_EQ(CountLiveIcons(), before + 1);
        HICON second = MakeNumberIcon(RGB(0, 0, 0), RGB(255, 255, 255), 4);
        holder.SetIcon(second);
        EXPECT_EQ(CountLiveIcons(), before + 1);
        holder.SetIcon(second); // the same icon again is kept, not destroyed
        EXPECT_FALSE(GetIconImage(holder.GetIcon()).isNull());
        holder.SetIcon(nullptr);
        EXPECT_EQ(CountLiveIcons(), before);
        holder.SetIcon(MakeNumberIcon(RGB(0, 0, 0), RGB(255, 255, 255), 5));
    }
    EXPECT_EQ(CountLiveIcons(), before);
}

TEST(IconSize, TwentyPixelsOnlyAtExactly120Dpi)
{
    for (const auto& [dpi, size] : std::initializer_list<std::pair<int, int>>{{96, 16}, {120, 20}, {144, 16}, {119, 16}})
        EXPECT_EQ(CIcon::IconSizeForDpi(dpi), size) << dpi;
}
