#pragma once
// The options sheet's page of the user dictionary: its words, one a line.
#include "foundation/controls/CResizablePage.h"

class QPlainTextEdit;

class CPrPgeSpellOptions_User : public CResizablePage {
    Q_OBJECT
public:
    explicit CPrPgeSpellOptions_User(const QString& caption, QWidget* parent = nullptr);

    void SetWords(const QString& words);
    QString Words() const;

private:
    QPlainTextEdit* m_words;
};
