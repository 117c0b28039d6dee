/*
 * Fills a combo box with the font families and paints the closed field with the same DrawItem that
 * can draw a list entry. InitWithGlyphs takes the widest name and sample from the registry or
 * measures them, and these widths then place the second column and size the open list. Style,
 * sample text and font height go into both the cache name and the measuring, so set them before
 * Init; a later change leaves the widths as they were.
 */
#include "foundation/controls/CFontPreviewCombo.h"

#include "foundation/RegistryAccess.h"
#include "foundation/ResourceStore.h"
#include "foundation/SystemColors.h"
#include "foundation/Utilities.h"
#include "foundation/controls/FontPreviewItemDelegate.h"
#include "platform/WideText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>
#include <QStylePainter>

CFontPreviewCombo::CFontPreviewCombo(QWidget* parent)
    : QComboBox(parent)
{
    setItemDelegate(new FontPreviewItemDelegate(this));
}

QString CFontPreviewCombo::CacheValueName() const
{
    // Each style, height and sample has a value of its own; the defaults give
    // "#FontComboCache_2_16_abcdeABCDE". The sample is put in last, so a "%1" inside it is not
    // taken for a place holder.
    return QStringLiteral("#FontComboCache_%1_%2_%3").arg(m_style).arg(m_fontHeight).arg(m_sample);
}

DWORD CFontPreviewCombo::FaceListCheck(int dpi, const QStringList& faces)
{
    // Resolution and names are joined in list order, so a new, removed or moved face changes the
    // number and makes the stored widths unusable.
    QString text = QString::number(dpi);
    for (const QString& face : faces)
        text += face;
    const std::string bytes = WideToStdString(Wide(text));
    return Crc32(bytes.data(), int(bytes.size()));
}

// Measuring and drawing both take the face from here, so that the measured widths fit what is
// painted.
QFont CFontPreviewCombo::FaceFont(const QString& face) const
{
    QFont font(face);
    font.setPixelSize(m_fontHeight);
    font.setWeight(QFont::Normal);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void CFontPreviewCombo::Init(UINT glyphBitmapId, const QString& cacheSubKey, HKEY root)
{
    const QImage glyphs(ResourcePath(glyphBitmapId, QStringLiteral("BITMAP"), QString::fromUtf16(kMainProgramResources)));
    InitWithGlyphs(glyphs, cacheSubKey, root);
}

void CFontPreviewCombo::MeasureFaces(const QStringList& faces)
{
    // Names are measured in the application's font and samples each in their own face, because the
    // two-column styles draw only the sample in the face.
    const QFontMetrics nameMetrics(QApplication::font());
    m_widestName = 0;
    m_widestSample = 0;
    for (const QString& face : faces) {
        m_widestName = std::max(m_widestName, nameMetrics.horizontalAdvance(face));
        m_widestSample = std::max(m_widestSample, QFontMetrics(FaceFont(face)).horizontalAdvance(m_sample));
    }
}

void CFontPreviewCombo::InitWithGlyphs(const QImage& glyphs, const QString& cacheSubKey, HKEY root)
{
    m_glyph = QImage();
    if (!glyphs.isNull()) {
        // Only the leftmost image of the strip is used. ARGB32 gives the pixels an alpha channel,
        // which the transparent ones below need.
        QImage first = glyphs.copy(0, 0, GLYPH_WIDTH, glyphs.height()).convertToFormat(QImage::Format_ARGB32);
        // White is the mask colour.
        for (int y = 0; y < first.height(); ++y)
            for (int x = 0; x < first.width(); ++x)
                if ((first.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                    first.setPixel(x, y, qRgba(0, 0, 0, 0));
        m_glyph = first;
    }
    const QStringList faces = QFontDatabase::families();
    m_widestName = 0;
    m_widestSample = 0;
    // With the other styles both widths stay 0 and the registry is neither read nor written.
    if (m_style == NAME_THEN_SAMPLE || m_style == SAMPLE_THEN_NAME) {
        const DWORD check = FaceListCheck(logicalDpiY(), faces);
        const QString valueName = CacheValueName();
        const QStringList cached = GetRegString(Wide(valueName), Wide(cacheSubKey), root).split(QLatin1Char('|'));
        // A usable value has the form "120|95|<check>". A missing one splits into a single empty
        // part and fails here.
        bool usable = cached.size() == 3;
        int name = 0;
        int sample = 0;
        if (usable) {
            bool nameOk = false;
            bool sampleOk = false;
            bool checkOk = false;
            name = cached[0].toInt(&nameOk);
            sample = cached[1].toInt(&sampleOk);
            // toUInt() fills checkOk, so the flag is tested after the call; without it an
            // unreadable number would read as 0 and match a check of 0.
            usable = nameOk && sampleOk && cached[2].toUInt(&checkOk) == check && checkOk;
        }
        if (usable) {
            m_widestName = name;
            m_widestSample = sample;
        } else {
            MeasureFaces(faces);
            WriteRegString(Wide(valueName), QStringLiteral("%1|%2|%3").arg(m_widestName).arg(m_widestSample).arg(check),
                           Wide(cacheSubKey), root);
        }
    }
    // Clearing first lets a second Init replace the list instead of adding to it.
    clear();
    for (const QString& face : faces)
        addItem(face, QFontDatabase::isScalable(face) ? TRUETYPE_FONTTYPE : 0);
    setCurrentIndex(count() > 0 ? 0 : -1);
}

int CFontPreviewCombo::ItemHeight() const
{
    return QFontMetrics(FaceFont(font().family())).height() + 4;
}

int CFontPreviewCombo::DropDownWidth() const
{
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int content = m_widestSample;
    if (m_style == NAME_ONLY || m_style == NAME_GUI_FONT)
        content = m_widestName;
    else if (m_style == NAME_THEN_SAMPLE || m_style == SAMPLE_THEN_NAME)
        content = m_widestSample + m_widestName + 20;
    // With a widest name of 120 and a widest sample of 95, the content is 95 + 120 + 20 = 235, and
    // 15 and the scroll bar are added. The 20 are the same gaps that DrawItem leaves before and
    // between the two texts.
    return scrollBar + 15 + content;
}

void CFontPreviewCombo::showPopup()
{
    // Only a minimum is set, so the list can still be as wide as a wider combo.
    view()->setMinimumWidth(DropDownWidth());
    QComboBox::showPopup();
}

void CFontPreviewCombo::DrawItem(QPainter& painter, const QRect& rect, int row, bool selected, bool editPart) const
{
    // An empty combo has the current index -1, which paintEvent passes on unchecked.
    if (row < 0 || row >= count())
        return;
    const QString face = itemText(row);
    const QColor textColour = selected ? ColorRefToQColor(GetSysColor(COLOR_HIGHLIGHTTEXT)) : palette().color(QPalette::Text);
    painter.fillRect(rect, selected ? ColorRefToQColor(GetSysColor(COLOR_HIGHLIGHT)) : palette().color(QPalette::Base));
    QRect area = rect;
    if (itemData(row).toInt() & TRUETYPE_FONTTYPE) {
        if (!m_glyph.isNull())
            painter.drawImage(rect.left() + 5, rect.top() + 4, m_glyph);
        // The space is taken even when no glyph was loaded, so the texts of scalable faces keep
        // their place.
        area.setLeft(area.left() + GLYPH_WIDTH);
    }
    const QFont faceFont = FaceFont(face);
    const QFont ownFont = font();
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    const auto drawAt = [&](int x, const QFont& with, const QColor& colour, const QString& text) {
        painter.setFont(with);
        painter.setPen(colour);
        painter.drawText(QRect(area.left() + x, area.top(), std::max(0, area.width() - x), area.height()), flags, text);
    };
    // On the highlight the sample's own dark colour gives way to the highlight text colour.
    const QColor sampleColour = selected ? textColour : m_sampleColour;
    switch (m_style) {
    case NAME_ONLY:
        drawAt(10, faceFont, textColour, face);
        break;
    case NAME_GUI_FONT:
        drawAt(10, ownFont, textColour, face);
        break;
    case NAME_THEN_SAMPLE: {
        drawAt(10, ownFont, textColour, face);
        // In the list all samples start behind the widest name and form a column. The closed field
        // has nothing to line up with, so its sample follows its own name: a name 50 wide puts it
        // at 70.
        const int name = editPart ? QFontMetrics(ownFont).horizontalAdvance(face) : m_widestName;
        drawAt(20 + name, faceFont, sampleColour, m_sample);
        break;
    }
    case SAMPLE_THEN_NAME: {
        drawAt(10, faceFont, sampleColour, m_sample);
        const int sample = editPart ? QFontMetrics(faceFont).horizontalAdvance(m_sample) : m_widestSample;
        drawAt(20 + sample, ownFont, textColour, face);
        break;
    }
    default:
        drawAt(10, faceFont, sampleColour, m_sample);
        break;
    }
}

void CFontPreviewCombo::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect edit = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // Keeps a long name or sample from being painted over the arrow button.
    painter.setClipRect(edit);
    DrawItem(painter, edit, currentIndex(), hasFocus(), true);
}
