/*
 * Offers the user dictionary's words as plain text in one edit field; the sheet supplies the text
 * and takes it back.
 */
#include "modules/spellcheck/CPrPgeSpellOptions_User.h"

#include "foundation/HostLanguageText.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

CPrPgeSpellOptions_User::CPrPgeSpellOptions_User(const QString& caption, QWidget* parent)
    : CResizablePage(caption, parent)
{
    setObjectName(u"132"_qs);
    m_words = new QPlainTextEdit(this);
    m_words->setObjectName(u"1033"_qs);
    // Without wrapping, each visible line is one entry.
    m_words->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_words);
    HostLanguageText::TranslateWindow(static_cast<QWidget*>(this));
}

void CPrPgeSpellOptions_User::SetWords(const QString& words)
{
    m_words->setPlainText(words);
}

QString CPrPgeSpellOptions_User::Words() const
{
    // Line ends come back as "\n", which the sheet splits on when saving.
    return m_words->toPlainText();
}
