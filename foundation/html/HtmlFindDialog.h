#pragma once
// Finds text in a view's document: the next match is selected in the view, and the dialog
// says when there is none.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWebEnginePage;

class HtmlFindDialog : public QDialog {
    Q_OBJECT
public:
    HtmlFindDialog(QWebEnginePage* page, QWidget* parent);

    // Looks for the next match of the dialog's text; the answer comes by Searched.
    void FindNext();
    void SetText(const QString& text);

signals:
    void Searched(bool found);

private:
    QWebEnginePage* m_page;
    QLineEdit* m_text;
    QCheckBox* m_matchCase;
    QLabel* m_status;
};
