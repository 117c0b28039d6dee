/*
 * Measures a text as one line in a fixed font and shortens texts from the end until they fit. The
 * font size is set in pixels, so widths do not depend on the screen's DPI.
 */
#include "foundation/TextMeasure.h"

#include <QFont>
#include <QFontMetrics>

namespace {
// Built per call: a metrics object kept past the application's end would outlive the
// font database.
QFontMetrics MeasuringMetrics()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    font.setWeight(QFont::Thin);
    return QFontMetrics(font);
}
} // namespace

int MeasureTextWidth(const QString& text)
{
    QString oneLine = text;
    oneLine.remove(QLatin1Char('\r'));
    oneLine.remove(QLatin1Char('\n'));
    return MeasuringMetrics().horizontalAdvance(oneLine);
}

BOOL FitTextToWidth(QString& text, int maxWidth)
{
    BOOL shortened = FALSE;
    while (!text.isEmpty() && MeasureTextWidth(text) > maxWidth) {
        // Removing half of a surrogate pair would leave an invalid character, so both units go
        // together.
        const qsizetype cut = text.size() >= 2 && text.at(text.size() - 1).isLowSurrogate()
                                      && text.at(text.size() - 2).isHighSurrogate()
                                  ? 2
                                  : 1;
        text.chop(cut);
        shortened = TRUE;
    }
    return shortened;
}
