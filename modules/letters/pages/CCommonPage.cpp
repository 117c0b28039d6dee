/*
 * Edits the margins, the subject and the friendly name, storing each change in m_common and
 * writing it straight into the preview document if there is one, without a delayed sync. Each
 * margin is a text edit paired with a spin box, and each of the two updates the other. Every
 * accepted change passes through OnMarginEdited, which has UpdateMargins check all three edits
 * before anything is stored. m_refreshing stops the pair from echoing each other and keeps
 * RefreshControls from being taken for typing.
 */
#include "modules/letters/pages/CCommonPage.h"

#include "foundation/CAutoSizeCheckBox.h"
#include "modules/letters/model/TemplateHtml.h"
#include "platform/DialogService.h"
#include "platform/WindowMessages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Indexes into the arrays of edits and spin boxes; the id and label arrays in the constructor and
// the values in RefreshControls have to keep the same order.
constexpr int kTop = 0;
constexpr int kLeft = 1;
constexpr int kRight = 2;
} // namespace

CCommonPage::CCommonPage(CommonTemplate& common, QWidget* parent)
    : CLetterCreatorPage(common, parent)
    , m_common(common)
{
    setObjectName(u"108"_qs);
    auto* layout = new QVBoxLayout(this);
    auto* margins = new QGroupBox(u"$1889 Margins "_qs, this);
    margins->setObjectName(u"1048"_qs);
    auto* grid = new QGridLayout(margins);
    const int editIds[3] = {1014, 1015, 1016};
    const int spinIds[3] = {1017, 1018, 1019};
    const int labelIds[3] = {1055, 1056, 1057};
    const QString labels[3] = {u"$1890 Top"_qs, u"$1891 Left"_qs, u"$1892 Right"_qs};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(labels[i], margins);
        label->setObjectName(QString::number(labelIds[i]));
        m_margins[i] = new QLineEdit(u"0"_qs, margins);
        m_margins[i]->setObjectName(QString::number(editIds[i]));
        m_margins[i]->setAlignment(Qt::AlignCenter);
        // The validator lets only digits be typed, but it accepts an empty edit and any size of
        // number; the range is checked in UpdateMargins.
        m_margins[i]->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_qs), m_margins[i]));
        m_spins[i] = new QSpinBox(margins);
        m_spins[i]->setObjectName(QString::number(spinIds[i]));
        m_spins[i]->setRange(0, CommonTemplate::kMaxMargin);
        m_spins[i]->setGroupSeparatorShown(false);
        m_spins[i]->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        // Only the arrows are wanted from the spin box; its number is shown by the edit next to
        // it.
        m_spins[i]->setFixedWidth(18);
        grid->addWidget(label, i, 0);
        grid->addWidget(m_margins[i], i, 1);
        grid->addWidget(m_spins[i], i, 2);
        // A click from 10 to 11 sets the edit to "11", whose textChanged runs OnMarginEdited and
        // so stores 11. The setValue(11) made there changes nothing, and the round ends. The edit
        // must be connected through textChanged, as textEdited is not emitted for setText.
        connect(m_spins[i], &QSpinBox::valueChanged, this, [this, i](int value) {
            if (!m_refreshing)
                m_margins[i]->setText(QString::number(value));
        });
        connect(m_margins[i], &QLineEdit::textChanged, this, [this, i] { OnMarginEdited(i); });
    }
    layout->addWidget(margins);

    auto* subjectGroup = new QGroupBox(this);
    subjectGroup->setObjectName(u"1053"_qs);
    auto* subjectLayout = new QVBoxLayout(subjectGroup);
    m_subjectFlag = new CAutoSizeCheckBox(u"$1176 Subject of message:"_qs, subjectGroup);
    m_subjectFlag->setObjectName(u"1047"_qs);
    m_subject = new QLineEdit(subjectGroup);
    m_subject->setObjectName(u"1046"_qs);
    m_subject->setEnabled(false);
    subjectLayout->addWidget(m_subjectFlag);
    subjectLayout->addWidget(m_subject);
    layout->addWidget(subjectGroup);

    auto* nameGroup = new QGroupBox(u"$1904 Friendly name of template"_qs, this);
    nameGroup->setObjectName(u"1054"_qs);
    auto* nameLayout = new QVBoxLayout(nameGroup);
    m_friendlyName = new QLineEdit(nameGroup);
    m_friendlyName->setObjectName(u"1049"_qs);
    nameLayout->addWidget(m_friendlyName);
    layout->addWidget(nameGroup);
    // A thumbnail of the template is never made; the button stays hidden.
    auto* capture = new QPushButton(u"XXX Capture thumbnail"_qs, this);
    capture->setObjectName(u"1037"_qs);
    capture->hide();
    layout->addStretch(1);

    connect(m_subjectFlag, &QCheckBox::clicked, this, &CCommonPage::OnSubjectFlag);
    // textEdited comes only from the user's typing, so the setText calls in RefreshControls do not
    // write back and these two handlers need no m_refreshing test.
    connect(m_subject, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_common.m_subject = text;
        if (m_common.GetDocument())
            SetDocTitle(m_common.GetDocument(), text);
    });
    connect(m_friendlyName, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_common.m_friendlyName = text;
        if (m_common.GetDocument())
            SetTemplateAttribute(m_common.GetDocument(), u"CvFriendlyName"_qs, text);
    });
    m_subjectFlag->FitToText();
    // Until this is set, OnMarginEdited returns at once, so it comes after all controls exist.
    m_initialised = true;
}

BOOL CCommonPage::UpdateMargins()
{
    // The numbers are collected first and stored only when all three are good. With top "20" and
    // left "600" nothing is stored, not even the 20, and the left edit is selected for retyping.
    // An empty edit fails toInt and is refused like a number out of range.
    int values[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = m_margins[i]->text().toInt(&ok);
        if (!ok || values[i] < 0 || values[i] > CommonTemplate::kMaxMargin) {
            DialogService::MessageBox(QStringLiteral("Enter an integer between 0 and %1.").arg(CommonTemplate::kMaxMargin),
                                      QString(), MB_OK | MB_ICONWARNING);
            m_margins[i]->setFocus();
            m_margins[i]->selectAll();
            return FALSE;
        }
    }
    m_common.m_topMargin = values[kTop];
    m_common.m_leftMargin = values[kLeft];
    m_common.m_rightMargin = values[kRight];
    return TRUE;
}

void CCommonPage::OnMarginEdited(int index)
{
    if (!m_initialised || m_refreshing || !UpdateMargins())
        return;
    // Without the flag the spin box would write its number back into the edit: typing "007" would
    // turn into "7" under the cursor.
    m_refreshing = true;
    m_spins[index]->setValue(m_margins[index]->text().toInt());
    m_refreshing = false;
    IHTMLDocument2* document = m_common.GetDocument();
    if (!document)
        return;
    // Only the side that was edited is written. The last argument picks the side: true is top or
    // left, false is right.
    if (index == kTop)
        SetDocVertMargin(document, m_common.m_topMargin, true);
    else
        SetDocHorzMargin(document, index == kLeft ? m_common.m_leftMargin : m_common.m_rightMargin, index == kLeft);
}

// The subject text is kept when the box is cleared; only the edit is disabled.
void CCommonPage::OnSubjectFlag()
{
    m_common.m_setsSubject = m_subjectFlag->isChecked();
    m_subject->setEnabled(m_common.m_setsSubject);
    if (m_common.GetDocument())
        m_common.ApplySubjectFlag();
}

void CCommonPage::RefreshControls()
{
    // Without the flag the first setText would run UpdateMargins while the other edits still hold
    // old values: with settings 10, 20, 30 and edits all 0, the settings would become 10, 0, 0.
    m_refreshing = true;
    const int values[3] = {m_common.m_topMargin, m_common.m_leftMargin, m_common.m_rightMargin};
    for (int i = 0; i < 3; ++i) {
        m_margins[i]->setText(QString::number(values[i]));
        m_spins[i]->setValue(values[i]);
    }
    m_subject->setText(m_common.m_subject);
    m_subjectFlag->setChecked(m_common.m_setsSubject);
    m_subject->setEnabled(m_common.m_setsSubject);
    m_friendlyName->setText(m_common.m_friendlyName);
    m_refreshing = false;
}
