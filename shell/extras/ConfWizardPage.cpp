/*
 * Builds a wizard page from a wrapped text above one icon button whose click goes to the
 * subclass's OnButton. The constructor just stores the mask of wizard buttons; OnSetActive applies
 * it later.
 */
#include "shell/extras/ConfWizardPage.h"

#include "foundation/CLang.h"
#include "foundation/controls/CTrackLookButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>
#include <QWizard>

ConfWizardPage::ConfWizardPage(const QString& pageText, const QString& buttonText, unsigned iconId, int iconWidth,
                               int iconHeight, int wizardButtons, QWidget* parent)
    : QWizardPage(parent)
    , m_button(new CTrackLookButton(buttonText, this))
    , m_wizardButtons(wizardButtons)
{
    auto* text = new QLabel(pageText, this);
    text->setWordWrap(true);
    // The id doubles as the object name, so the button can be looked up as "1482".
    m_button->setObjectName(QString::number(BUTTON_ID));
    m_button->SetIcon(iconId, iconWidth, iconHeight);
    m_button->setMinimumHeight(40);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addSpacing(16);
    layout->addWidget(m_button);
    layout->addStretch(1);
    connect(m_button, &QPushButton::clicked, this, [this] { OnButton(); });
    GetAppLang().TranslateWindow(this);
}

void ConfWizardPage::OnSetActive()
{
    QWizard* sheet = wizard();
    // wizard() is null until the page belongs to a wizard. A mask of 3, back and next, gives 3 & 4
    // = 0 and greys out Finish.
    sheet->button(QWizard::BackButton)->setEnabled((m_wizardButtons & PSWIZB_BACK) != 0);
    sheet->button(QWizard::NextButton)->setEnabled((m_wizardButtons & PSWIZB_NEXT) != 0);
    sheet->button(QWizard::FinishButton)->setEnabled((m_wizardButtons & PSWIZB_FINISH) != 0);
}
