/*
 * Runs searches in a web page from a small form and reports the outcome in a status line. FindNext
 * starts a search and does not wait for it; the page answers through a callback that emits
 * Searched, which the constructor has tied to the status label. The page is held by a plain
 * pointer and not owned, so it must still exist whenever FindNext runs.
 */
#include "foundation/html/HtmlFindDialog.h"

#include "foundation/CLang.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>

namespace {
constexpr int kTitle = 9124;
constexpr int kFindWhat = 9125;
constexpr int kMatchCase = 9126;
constexpr int kFindNext = 9127;
constexpr int kNotFound = 9128;
} // namespace

HtmlFindDialog::HtmlFindDialog(QWebEnginePage* page, QWidget* parent)
    : QDialog(parent)
    , m_page(page)
    , m_text(new QLineEdit(this))
    , m_matchCase(new QCheckBox(GetAppLang().GetText(kMatchCase), this))
    , m_status(new QLabel(this))
{
    setObjectName(u"HtmlFindDialog"_qs);
    setWindowTitle(GetAppLang().GetText(kTitle));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(GetAppLang().GetText(kFindWhat), this);
    label->setBuddy(m_text);
    m_text->setObjectName(u"text"_qs);
    m_matchCase->setObjectName(u"matchCase"_qs);
    m_status->setObjectName(u"status"_qs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* next = buttons->addButton(GetAppLang().GetText(kFindNext), QDialogButtonBox::ActionRole);
    next->setObjectName(u"findNext"_qs);
    next->setDefault(true);
    next->setEnabled(false);
    // Not trimmed, unlike an address: a blank can be searched for.
    connect(m_text, &QLineEdit::textChanged, next, [next](const QString& text) { next->setEnabled(!text.isEmpty()); });
    connect(next, &QPushButton::clicked, this, &HtmlFindDialog::FindNext);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A hit clears the message left by an earlier miss.
    connect(this, &HtmlFindDialog::Searched, m_status,
            [this](bool found) { m_status->setText(found ? QString() : GetAppLang().GetText(kNotFound)); });
    layout->addWidget(label);
    layout->addWidget(m_text);
    layout->addWidget(m_matchCase);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
}

void HtmlFindDialog::SetText(const QString& text)
{
    m_text->setText(text);
}

void HtmlFindDialog::FindNext()
{
    // FindNext is public, so the disabled button does not cover this case; findText with an empty
    // text would clear the search instead of looking for anything.
    if (m_text->text().isEmpty())
        return;
    // Without the flag the engine ignores case.
    const QWebEnginePage::FindFlags flags =
        m_matchCase->isChecked() ? QWebEnginePage::FindCaseSensitively : QWebEnginePage::FindFlags();
    // The answer may come after the dialog has gone.
    QPointer<HtmlFindDialog> self(this);
    m_page->findText(m_text->text(), flags, [self](const QWebEngineFindTextResult& result) {
        if (self)
            emit self->Searched(result.numberOfMatches() > 0);
    });
}
