/*
 * Puts the event or task page and the recurrence page into one resizable sheet with OK and Cancel,
 * both pages holding a pointer to the caller's working record. That record therefore has to
 * outlive the sheet. On OK the pages store their controls first, and the base class then finishes
 * the dialog.
 */
#include "plugins/calendar/dialogs/CItemPropSheet.h"

#include "plugins/calendar/dialogs/CEventPropDlg.h"
#include "plugins/calendar/dialogs/CReccurencePropDlg.h"
#include "plugins/calendar/dialogs/CTaskPropDlg.h"

#include "plugins/calendar/CAlarmEvent.h"

#include "foundation/HostLanguageText.h"
#include "foundation/ResourceStore.h"
#include "foundation/controls/CTrackLookButton.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace {
// The plug-in's own pictures.
const QString kCalendarResources = QStringLiteral("Calendar.dll");
constexpr int kMinimumWidth = 580;

CTrackLookButton* SheetButton(const QString& reference, int id, int icon, int iconHeight)
{
    auto* button = new CTrackLookButton(HostLanguageText::TranslateText(reference));
    button->SetIcon(icon, 20, iconHeight);
    button->setObjectName(QString::number(id));
    return button;
}
} // namespace

// The task flag is read once, here, so the kind of item page stays fixed for the sheet's life. The
// casts give both branches of the choice the common base type, which the conditional operator
// would not find by itself.
CItemPropSheet::CItemPropSheet(CAlarmEvent& working, const ItemSheetTexts& texts, QWidget* parent)
    : CResizableSheet(texts.caption, parent)
    , m_itemPage(working.m_bTask ? static_cast<CItemPropPage*>(new CTaskPropDlg(&working))
                                 : static_cast<CItemPropPage*>(new CEventPropDlg(&working)))
    , m_recurrencePage(new CReccurencePropDlg(&working))
{
    EnablePlacement(QStringLiteral("POS_ItemPropSheet"));
    // Wide enough for the alarm row's lists to show their texts whole.
    setMinimumWidth(kMinimumWidth);
    AddPage(m_itemPage, texts.itemPageTitle);
    AddPage(m_recurrencePage, texts.recurrencePageTitle,
            QIcon(ResourcePath(kRecurrenceIcon, QStringLiteral("ICON"), kCalendarResources)));
    auto* buttons = new QDialogButtonBox(this);
    CTrackLookButton* ok = SheetButton(QStringLiteral("$50 OK"), IDOK, CTrackLookButton::ICON_OK, 10);
    ok->setDefault(true);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(SheetButton(QStringLiteral("$51 Cancel"), IDCANCEL, CTrackLookButton::ICON_CANCEL, 16),
                       QDialogButtonBox::RejectRole);
    SheetLayout()->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CResizableDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CResizableDialog::reject);
}

void CItemPropSheet::OnOK()
{
    // Storing comes first, while the controls still hold the input; the recurrence page skips it
    // when it was never shown.
    m_itemPage->OnOK();
    m_recurrencePage->OnOK();
    CResizableSheet::OnOK();
}
