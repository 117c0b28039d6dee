#pragma once
// The application object that the engine needs, made once per test program, and
// screenshots of views for a person to look at.
#include <QString>

class QWidget;

namespace HtmlTest {
void EnsureApplication();
// Saves the widget as screenshots/<name>.png under the working folder.
void SaveScreenshot(QWidget* widget, const QString& name);
// A new empty folder for a test's files.
QString NewFolder();
} // namespace HtmlTest
