#pragma once
// The font chooser: each face of the desktop shown in itself (by the preview style), a
// glyph before the scalable ones, and the widest name and sample kept in the registry,
// checked against the screen's resolution and the list of faces, so that a second opening
// need not measure every face again.
#include "platform/Registry.h"

#include <QComboBox>
#include <QImage>

class CFontPreviewCombo : public QComboBox {
    Q_OBJECT
public:
    // Preview styles: the name in its face; the name in the control's font; the name then
    // a sample in the face; the sample then the name; the sample only.
    static constexpr int NAME_ONLY = 0;
    static constexpr int NAME_GUI_FONT = 1;
    static constexpr int NAME_THEN_SAMPLE = 2;
    static constexpr int SAMPLE_THEN_NAME = 3;
    static constexpr int SAMPLE_ONLY = 4;
    static constexpr int GLYPH_WIDTH = 15;
    // Item data of a scalable face.
    static constexpr int TRUETYPE_FONTTYPE = 4;

    explicit CFontPreviewCombo(QWidget* parent = nullptr);

    // Fills the list with the desktop's faces; the glyphs come from the main program's
    // bitmap resource (15-pixel images, white as the mask colour).
    void Init(UINT glyphBitmapId, const QString& cacheSubKey, HKEY root);
    void InitWithGlyphs(const QImage& glyphs, const QString& cacheSubKey, HKEY root);

    void SetPreviewStyle(int style) { m_style = style; }
    void SetSampleText(const QString& text) { m_sample = text; }
    void SetFontHeight(int pixels) { m_fontHeight = pixels; }
    int WidestName() const { return m_widestName; }
    int WidestSample() const { return m_widestSample; }
    // "#FontComboCache_<style>_<height>_<sample>".
    QString CacheValueName() const;
    // The check number of a list of faces at a resolution.
    static DWORD FaceListCheck(int dpi, const QStringList& faces);
    // The width the open list takes.
    int DropDownWidth() const;

    // Drawing and measuring of one entry, also for the closed combo.
    void DrawItem(QPainter& painter, const QRect& rect, int row, bool selected, bool editPart) const;
    int ItemHeight() const;

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont FaceFont(const QString& face) const;
    void MeasureFaces(const QStringList& faces);

    QString m_sample = QStringLiteral("abcdeABCDE");
    QColor m_sampleColour = QColor(60, 0, 0);
    int m_style = NAME_THEN_SAMPLE;
    int m_fontHeight = 16;
    QImage m_glyph;
    int m_widestName = 0;
    int m_widestSample = 0;
};
