#pragma once
// What the control galleries share: the application and settings of the dialog tests, a
// window that is really shown, and a pointer driven as a user drives it.
#include <QImage>
#include <QPoint>
#include <QString>

class QWidget;

namespace Gallery {
// Prepares the application once and clears the look settings the controls read.
void Prepare();
// Shows the window and waits until it is on the screen.
void Show(QWidget* window);
// A 32 by 32 icon on the magenta key: a red disc, a green and a blue square.
QImage SampleIcon();
// Pixels of the widget's picture that are clearly coloured (not grey).
int ColouredPixels(QWidget* widget);
void Shot(QWidget* widget, const QString& name);
} // namespace Gallery
