/*
 * Lets the user pick an application for one file and starts it. The constructor fills the list
 * from DesktopApplications and keeps each desktop entry id in its item, so the later steps work
 * with ids and not with shown names. OK and a double click both end in OnOK, which closes the
 * dialog only after a successful start.
 */
#include "mailui/reader/attachments/COpenWithDialog.h"

#include "mailui/reader/attachments/DesktopApplications.h"

#include "foundation/LangLine.h"
#include "foundation/controls/CTrackLookButton.h"
#include "platform/DialogService.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
constexpr int kLangChooseApplication = 9521;
constexpr int kLangNotStarted = 9522;
} // namespace

COpenWithDialog::COpenWithDialog(const QString& path, QWidget* parent)
    : CResizableDialog(parent)
    , m_path(path)
{
    setObjectName(QStringLiteral("OpenWith"));
    setWindowTitle(QStringLiteral("$9520 Open with"));
    EnablePlacement(QStringLiteral("POS_OpenWith"));
    auto* prompt = new QLabel(LangLine(kLangChooseApplication).replace(u"%s"_qs, QFileInfo(path).fileName()), this);
    prompt->setWordWrap(true);
    m_list = new QListWidget(this);
    // ForFile puts the applications that declare the type first, and the rows keep that order.
    for (const QString& id : DesktopApplications::ForFile(path)) {
        const QString icon = DesktopApplications::IconName(id);
        // An icon name starting with a slash is an image file; other names are looked up in the
        // icon theme.
        auto* item = new QListWidgetItem(icon.startsWith(u'/') ? QIcon(icon) : QIcon::fromTheme(icon),
                                         DesktopApplications::Name(id), m_list);
        // Two applications may share a display name, so the id is what identifies the row.
        item->setData(Qt::UserRole, id);
    }
    // Preselects the best match, so that OK works at once; with an empty list there is still no
    // current row.
    m_list->setCurrentRow(0);
    auto* ok = new CTrackLookButton(QStringLiteral("$50 OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->SetIcon(CTrackLookButton::ICON_OK, 16, 16);
    // With nothing to choose from, only Cancel can be pressed.
    ok->setEnabled(m_list->count() > 0);
    auto* cancel = new CTrackLookButton(QStringLiteral("$51 Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->SetIcon(CTrackLookButton::ICON_CANCEL, 16, 16);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(420, 360);
}

QStringList COpenWithDialog::OfferedApplications() const
{
    QStringList ids;
    for (int row = 0; row < m_list->count(); ++row)
        ids.push_back(m_list->item(row)->data(Qt::UserRole).toString());
    return ids;
}

bool COpenWithDialog::SelectApplication(const QString& desktopId)
{
    // The position in OfferedApplications equals the row, as both follow the list from row 0; an
    // id that is not offered gives -1 and leaves the selection alone.
    const int row = int(OfferedApplications().indexOf(desktopId));
    if (row < 0)
        return false;
    m_list->setCurrentRow(row);
    return true;
}

void COpenWithDialog::OnOK()
{
    const QListWidgetItem* chosen = m_list->currentItem();
    if (!chosen)
        return;
    if (!DesktopApplications::Launch(chosen->data(Qt::UserRole).toString(), m_path)) {
        DialogService::MessageBox(LangLine(kLangNotStarted).replace(u"%s"_qs, chosen->text()), windowTitle(),
                                  MB_OK | MB_ICONERROR);
        // The dialog stays open after the error box, so that another application can be tried.
        return;
    }
    // Set before EndDialog, so a caller that sees the dialog end can already ask Launched.
    m_launched = true;
    EndDialog(IDOK);
}
