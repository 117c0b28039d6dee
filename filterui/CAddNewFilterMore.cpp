/*
 * Shows the forwarding settings in check boxes, number fields and a text field, and keeps them in
 * public members that outlast each showing. A caller fills the members, directly or through
 * LoadFrom, before the dialog opens. OnInitDialog copies them into the controls, and OnOK copies
 * the controls back once the number fields pass their range check. StoreTo then hands the members
 * to a filter. General rule mode must be set before opening, because it is read only while the
 * controls are being filled.
 */
#include "filterui/CAddNewFilterMore.h"

#include "filterui/DialogButtons.h"
#include "filterui/RangeCheckedSpinBox.h"
#include "foundation/LangLine.h"
#include "foundation/controls/CMessageBox.h"
#include "mail/filters/CSpamFilter.h"
#include "platform/DialogService.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr int kLangInfoCaption = 404;
constexpr int kLangDontShow = 427;
constexpr int kLangSplitInfo = 797;
constexpr int kSplitInfoSeconds = 120;

// Sets the object name and returns the same pointer, so a control can be created, named and
// assigned in one expression. The template keeps the concrete widget type, so no cast is needed at
// the assignment.
template <typename T>
T* Named(T* widget, const char* id)
{
    widget->setObjectName(QString::fromLatin1(id));
    return widget;
}
} // namespace

CAddNewFilterMore::CAddNewFilterMore(QWidget* parent) : CResizableDialog(parent)
{
    setWindowTitle(QStringLiteral("$505 More settings"));
    m_split = Named(new QCheckBox(QStringLiteral("$9462 Forward whole message, split into parts"), this), "1258");
    m_partsLabel = new QLabel(QStringLiteral("$9463 Maximum number of parts:"), this);
    m_parts = Named(new RangeCheckedSpinBox(kMaxPartsMin, kMaxPartsMax, this), "1009");
    m_partsAfter = new QLabel(QStringLiteral("$9464 (1 - 50)"), this);
    m_keepFormatting = Named(new QCheckBox(QStringLiteral("$9465 Keep formatting of message (as received)."), this), "1271");
    m_excerpt = Named(new QCheckBox(QStringLiteral("$9466 Forward only excerpts around this string:"), this), "1274");
    m_excerptText = Named(new QLineEdit(this), "1277");
    m_excerptCase = Named(new QCheckBox(QStringLiteral("$9467 Case sensitive."), this), "1068");
    m_allOccurrences = Named(new QCheckBox(QStringLiteral("$9468 All occurrences."), this), "1281");
    m_beforeLabel = new QLabel(QStringLiteral("$9469 Characters before:"), this);
    m_before = Named(new RangeCheckedSpinBox(kExcerptMin, kExcerptMax, this), "1275");
    m_afterLabel = new QLabel(QStringLiteral("$9470 Characters after:"), this);
    m_after = Named(new RangeCheckedSpinBox(kExcerptMin, kExcerptMax, this), "1276");

    auto* grid = new QGridLayout;
    grid->addWidget(m_split, 0, 0, 1, 3);
    grid->addWidget(m_partsLabel, 1, 0);
    grid->addWidget(m_parts, 1, 1);
    grid->addWidget(m_partsAfter, 1, 2);
    grid->addWidget(m_keepFormatting, 2, 0, 1, 3);
    grid->addWidget(m_excerpt, 3, 0, 1, 3);
    grid->addWidget(m_excerptText, 4, 0, 1, 3);
    grid->addWidget(m_excerptCase, 5, 0);
    grid->addWidget(m_allOccurrences, 5, 1, 1, 2);
    grid->addWidget(m_beforeLabel, 6, 0);
    grid->addWidget(m_before, 6, 1);
    grid->addWidget(m_afterLabel, 7, 0);
    grid->addWidget(m_after, 7, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(MakeOkCancelButtons(this));
    // Only these two boxes decide whether other controls can be used, so no other control needs a
    // connection.
    connect(m_split, &QCheckBox::toggled, this, &CAddNewFilterMore::UpdateEnabling);
    connect(m_excerpt, &QCheckBox::toggled, this, &CAddNewFilterMore::UpdateEnabling);
}

// Touches the members only, not the controls, so it has to run before the dialog opens to be seen
// on screen.
void CAddNewFilterMore::LoadFrom(const CSpamFilter& filter)
{
    bForwardWholeSplit = filter.bForwardWholeSplit;
    nMaxParts = filter.nMaxParts;
    bKeepFormatting = filter.bKeepFormatting;
    nExcerptAfter = filter.nExcerptAfter;
    nExcerptBefore = filter.nExcerptBefore;
    bExcerptCaseSensitive = filter.bExcerptCaseSensitive;
    bForwardExcerpt = filter.bForwardExcerpt;
    sExcerptText = filter.sExcerptText;
    bForwardAllOccurrences = filter.bForwardAllOccurrences;
}

// Reads the members, not the controls: edits count only after OnOK has accepted them, and after a
// cancel the filter gets the earlier settings back.
void CAddNewFilterMore::StoreTo(CSpamFilter& filter) const
{
    filter.bForwardWholeSplit = bForwardWholeSplit;
    filter.nMaxParts = nMaxParts;
    filter.bKeepFormatting = bKeepFormatting;
    filter.nExcerptAfter = nExcerptAfter;
    filter.nExcerptBefore = nExcerptBefore;
    filter.bExcerptCaseSensitive = bExcerptCaseSensitive;
    filter.bForwardExcerpt = bForwardExcerpt;
    filter.sExcerptText = sExcerptText;
    filter.bForwardAllOccurrences = bForwardAllOccurrences;
}

void CAddNewFilterMore::OnInitDialog()
{
    // A length of 0 counts as not set and lies below kExcerptMin, so 100 takes its place. The
    // general rules never fill in these lengths, yet OnOK checks them as well; without the default
    // they would enter that check as 0.
    if (nExcerptAfter == 0)
        nExcerptAfter = kDefaultExcerpt;
    if (nExcerptBefore == 0)
        nExcerptBefore = kDefaultExcerpt;
    m_split->setChecked(bForwardWholeSplit);
    m_parts->setValue(nMaxParts);
    m_keepFormatting->setChecked(bKeepFormatting);
    m_after->setValue(nExcerptAfter);
    m_before->setValue(nExcerptBefore);
    m_excerptCase->setChecked(bExcerptCaseSensitive);
    // In general rule mode the box is cleared as well as disabled, so a later OK stores
    // bForwardExcerpt as 0 whatever it held before.
    m_excerpt->setChecked(bForwardExcerpt && !m_generalRuleMode);
    m_excerpt->setEnabled(!m_generalRuleMode);
    m_excerptText->setText(sExcerptText);
    m_allOccurrences->setChecked(bForwardAllOccurrences);
    // Qt sends toggled only when a state changes. A box that was already unchecked sends nothing
    // above, so the dependent controls are set here explicitly.
    UpdateEnabling();
}

void CAddNewFilterMore::UpdateEnabling()
{
    const bool split = m_split->isChecked();
    // The casts give the braced list a single element type, which the loop needs because the
    // pointers have different classes. Disabling a control leaves its value alone, so switching
    // the box off and on again brings back what was entered.
    for (QWidget* widget : {static_cast<QWidget*>(m_parts), static_cast<QWidget*>(m_partsLabel),
                            static_cast<QWidget*>(m_partsAfter)})
        widget->setEnabled(split);
    const bool excerpt = m_excerpt->isChecked();
    for (QWidget* widget : {static_cast<QWidget*>(m_after), static_cast<QWidget*>(m_before),
                            static_cast<QWidget*>(m_excerptText), static_cast<QWidget*>(m_excerptCase),
                            static_cast<QWidget*>(m_allOccurrences), static_cast<QWidget*>(m_beforeLabel),
                            static_cast<QWidget*>(m_afterLabel)})
        widget->setEnabled(excerpt);
}

void CAddNewFilterMore::OnOK()
{
    // All three numbers are checked before any member is written, so a failed check leaves the
    // dialog open and the old settings whole. The check does not look at the two boxes, so it
    // covers disabled fields too.
    for (RangeCheckedSpinBox* field : {m_parts, m_after, m_before}) {
        if (!field->CheckRange())
            return;
    }
    bForwardWholeSplit = m_split->isChecked();
    nMaxParts = m_parts->value();
    bKeepFormatting = m_keepFormatting->isChecked();
    nExcerptAfter = m_after->value();
    nExcerptBefore = m_before->value();
    bExcerptCaseSensitive = m_excerptCase->isChecked();
    bForwardExcerpt = m_excerpt->isChecked();
    sExcerptText = m_excerptText->text();
    bForwardAllOccurrences = m_allOccurrences->isChecked();
    // The notice comes after the members are stored, and its result is not used, so it informs the
    // user but cannot stop the OK. It goes away by itself after 120 seconds, and the key and value
    // name where the choice not to show it again is kept.
    if (bForwardWholeSplit) {
        MessageBoxRequest info;
        info.text = LangLine(kLangSplitInfo);
        info.caption = LangLine(kLangInfoCaption);
        info.type = MB_OK | MB_ICONINFORMATION;
        info.dontShowText = LangLine(kLangDontShow);
        info.dontShowKey = QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY);
        info.dontShowValue = QStringLiteral("DONT_SHOW_add_email_filter_additional_warning");
        info.autoCloseSeconds = kSplitInfoSeconds;
        DialogService::MessageBox(info);
    }
    CResizableDialog::OnOK();
}
