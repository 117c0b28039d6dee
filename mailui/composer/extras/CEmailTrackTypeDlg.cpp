/*
 * Asks only whether a message to several recipients goes out once for all or separately to each.
 * The stored choice is read at construction, shown by OnInitDialog and written back by OnOK, after
 * which m_nSeparate holds the answer. CEmailTrackDlg uses the same stored value, so a choice
 * confirmed in one dialog is the starting choice of the other.
 */
#include "mailui/composer/extras/CEmailTrackTypeDlg.h"

#include "mailui/composer/extras/TrackingDialogButtons.h"
#include "mailui/composer/extras/TrackingValues.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

CEmailTrackTypeDlg::CEmailTrackTypeDlg(QWidget* parent)
    : CResizableDialog(parent)
    , m_nSeparate(ReadTrackingValue(u"CVO_Track_separate_type", 0, 0, 1))
{
    setObjectName(QStringLiteral("CEmailTrackTypeDlg"));
    setWindowTitle(QStringLiteral("$1579 Message tracking"));
    auto* group = new QGroupBox(
        QStringLiteral("$1670 Message has more than one recipient. Select how Calvoro should send and track it:"), this);
    group->setObjectName(QStringLiteral("8043"));
    m_together = new QRadioButton(QStringLiteral("$1671 Send message in one piece with common tracking tag (you will "
                                                 "know only a total number of reads)."),
                                  group);
    // In CEmailTrackDlg the names "1016" and "1017" belong to tag buttons, so a lookup by name
    // cannot be shared between the two dialogs.
    m_together->setObjectName(QStringLiteral("1016"));
    m_separately = new QRadioButton(QStringLiteral("$1672 Send message multiple times (to every recipient "
                                                   "separately) with a different tracking tags."),
                                    group);
    m_separately->setObjectName(QStringLiteral("1017"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_together);
    groupLayout->addWidget(m_separately);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(MakeTrackingButtons(this));
}

void CEmailTrackTypeDlg::OnInitDialog()
{
    (m_nSeparate == 1 ? m_separately : m_together)->setChecked(true);
}

void CEmailTrackTypeDlg::OnOK()
{
    // 1 means one message per recipient and 0 one for all, the same coding that OnInitDialog
    // reads.
    m_nSeparate = m_separately->isChecked() ? 1 : 0;
    WriteTrackingValue(u"CVO_Track_separate_type", m_nSeparate);
    CResizableDialog::OnOK();
}
