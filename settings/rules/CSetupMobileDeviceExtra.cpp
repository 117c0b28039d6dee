/*
 * Keeps the list of extra mobile devices on screen equal to the shared vector behind
 * MobileDevices(). Buttons and double clicks arrive in OnCommand, which hands them to the add,
 * edit and delete steps. Each step changes the vector, saves it and fills the list anew, in that
 * order. Line numbers in the list serve as indexes into the vector, so the two must keep the same
 * order.
 */
#include "settings/rules/CSetupMobileDeviceExtra.h"

#include "foundation/controls/CTrackLookButton.h"
#include "foundation/Utilities.h"
#include "mail/filters/MobileDevice.h"
#include "settings/general/PageControls.h"
#include "settings/rules/CSetupAddEditExtraMobileDevice.h"

#include <QPushButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

CSetupMobileDeviceExtra::CSetupMobileDeviceExtra(QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
{
    QWidget* caption = AddPageCaption(QStringLiteral("$1205 Extra mobile devices"));
    QLabel* description = NewLabel(
        this, 1220,
        "$1206 Extra mobile devices let mail filters forward chosen messages to other devices, for example to the "
        "phones of other people. A filter refers to a device by its friendly name. Configure the default mobile "
        "device first: messages to extra devices are sent through its SMTP server, as extra devices have only an "
        "address, a name and a length limit.");
    QLabel* listLabel = NewLabel(this, 0, "$1207 List of extra mobile devices:");
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(ID_LIST));
    listLabel->setBuddy(m_list);
    // A double click takes the same way as the edit button, including the call of the base class.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnCommand(ID_EDIT); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(NewIconButton(this, ID_ADD, "$199 Add new", 8020, 20, 16), 1);
    buttons->addWidget(NewIconButton(this, ID_EDIT, "$200 Edit selected", 8025, 20, 16), 1);
    buttons->addWidget(NewIconButton(this, ID_DELETE, "$201 Delete selected", 8007, 20, 16), 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(description);
    layout->addWidget(listLabel);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
}

void CSetupMobileDeviceExtra::OnInitDialog()
{
    FillList();
    TakeSnapshot();
}

// Rebuilds all lines in vector order, which is what lets SelectedDevice use a row as an index. The
// two-argument arg() fills both places in one pass, so a "%2" inside a friendly name stays as
// typed.
void CSetupMobileDeviceExtra::FillList()
{
    m_list->clear();
    for (const MobileDevice& device : MobileDevices())
        m_list->addItem(QStringLiteral("%1 [%2]").arg(device.friendlyName, device.email));
}

void CSetupMobileDeviceExtra::OnCommand(int id)
{
    switch (id) {
    case ID_ADD: OnAdd(); break;
    case ID_EDIT: OnEdit(); break;
    case ID_DELETE: OnDelete(); break;
    default: break;
    }
    CSetupModalPage::OnCommand(id);
}

// Leaving the dialog by anything but OK changes nothing. The new device goes to the end, so the
// indexes of the others stay the same.
void CSetupMobileDeviceExtra::OnAdd()
{
    CSetupAddEditExtraMobileDevice dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    MobileDevices().push_back({dialog.m_strFriendlyName, dialog.m_strEmail, dialog.m_nMaxChars});
    SaveMobileDevices();
    FillList();
}

// A list can have a current row with nothing selected, so the selection is tested besides the
// range. Callers must stop on -1 before indexing.
int CSetupMobileDeviceExtra::SelectedDevice() const
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= int(MobileDevices().size()) || m_list->selectedItems().isEmpty()) {
        PlayAlertBeep();
        return -1;
    }
    return row;
}

void CSetupMobileDeviceExtra::OnEdit()
{
    const int row = SelectedDevice();
    if (row < 0)
        return;
    std::vector<MobileDevice>& devices = MobileDevices();
    CSetupAddEditExtraMobileDevice dialog(this);
    // A reference into the vector, not a copy: assigning to it after OK replaces the device in
    // place and keeps its position.
    MobileDevice& device = devices[size_t(row)];
    dialog.m_strEmail = device.email;
    dialog.m_nMaxChars = device.maxChars;
    dialog.m_strFriendlyName = device.friendlyName;
    if (dialog.DoModal() != IDOK)
        return;
    device = {dialog.m_strFriendlyName, dialog.m_strEmail, dialog.m_nMaxChars};
    SaveMobileDevices();
    FillList();
}

// Deletes without a question. Later devices move up by one, so with three devices, deleting row 1
// makes the old row 2 the new row 1; the refill brings the lines in step again.
void CSetupMobileDeviceExtra::OnDelete()
{
    const int row = SelectedDevice();
    if (row < 0)
        return;
    std::vector<MobileDevice>& devices = MobileDevices();
    devices.erase(devices.begin() + row);
    SaveMobileDevices();
    FillList();
}
