#pragma once
// Shows the HTML of the editor's document as text, read-only.
#include <QDialog>

class HtmlSourceDialog : public QDialog {
    Q_OBJECT
public:
    HtmlSourceDialog(const QString& html, QWidget* parent);
};
