#pragma once
// A font that keeps its size in points and is scaled to each paint device: the same view
// paints alike on the screen and on a printer.
#include <QFont>
#include <QStringList>
#include <QString>

class QPaintDevice;

class CCalFont {
public:
    CCalFont();

    // weight 100-900 (400 normal); escapement in tenths of a degree, for the caller's
    // rotated text. Smoothed above 10 points; a serif face stands in for a missing one.
    void Create(int points, int weight, bool italic, int escapement, const QString& face);
    // Pixel height = points x the device's logical dpi / 72, rounded.
    void ScaleToDevice(const QPaintDevice& device);

    int Points() const { return m_points; }
    int Escapement() const { return m_escapement; }
    const QFont& Font() const { return m_font; }
    operator const QFont&() const { return m_font; }

private:
    int m_points = 8;
    int m_escapement = 0;
    QFont m_font;
};
