/*
 * Shows the emoticon pictures as a page in a browser view and hands back the one that was clicked.
 * On opening, the folders are listed into m_index, a page made from that list is written to a
 * temporary file, and the view navigates to it. A click comes back as an address, which is looked
 * up in the same list; a match fills the two selection fields, counts a use and accepts the
 * dialog. The page file stays until OnOK or the destructor removes it.
 */
#include "mailui/composer/extras/CSendEmail_InsertFaceDlg.h"

#include "foundation/CBusyCursor.h"
#include "foundation/DataFolders.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CTrackLookButton.h"
#include "foundation/html/CWebBrowser2.h"
#include "modules/clients/ComModuleClients.h"

#include <QFile>
#include <QHBoxLayout>
#include <QTemporaryFile>
#include <QVBoxLayout>

CSendEmail_InsertFaceDlg::CSendEmail_InsertFaceDlg(QWidget* parent)
    : CResizableDialog(parent)
    , m_browser(new CWebBrowser2(this))
{
    setObjectName(QStringLiteral("CSendEmail_InsertFaceDlg"));
    setWindowTitle(QStringLiteral("$1483 Select emoticon to insert:"));
    EnablePlacement(QStringLiteral("POS_Emoticons_dlg"));
    m_browser->setObjectName(QStringLiteral("1165"));
    connect(m_browser, &CWebBrowser2::LinkClicked, this, &CSendEmail_InsertFaceDlg::OnLinkClicked);
    auto* download = new CTrackLookButton(QStringLiteral("$1486 Download extra emoticons!"), this);
    download->setObjectName(QStringLiteral("6"));
    download->SetIcon(8033, 15, 16);
    connect(download, &QPushButton::clicked, this, [] { OpenUrlViaCommonFun(LangLine(1489)); });
    auto* cancel = new CTrackLookButton(QStringLiteral("$51 Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->SetIcon(CTrackLookButton::ICON_CANCEL, 20, 16);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(download);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(m_browser, 1);
    layout->addLayout(buttons);
    resize(480, 360);
}

CSendEmail_InsertFaceDlg::~CSendEmail_InsertFaceDlg()
{
    RemoveIndexPage();
}

void CSendEmail_InsertFaceDlg::OnInitDialog()
{
    // Building the page reads and encodes each listed picture in full, so the wait grows with the
    // folders.
    CBusyCursor busy(this);
    WriteIndexPage();
    m_browser->Navigate(m_strIndexPath);
}

void CSendEmail_InsertFaceDlg::WriteIndexPage()
{
    const bool byUse = ReadRegInt(u"EMOTICONS_SORT_USING_FREQUENCY", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0;
    const bool fade = ReadRegInt(u"Tewak_ShowEmoticonFadeEffect", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0;
    m_index.List(EmoticonIndex::Folders(), byUse);
    // A name of its own, so that two pickers never overwrite or remove each other's page.
    QTemporaryFile file(QString::fromUtf16(GetTempFilesFolder()) +
                        QStringLiteral("/_cv_tmp_##_insert_emoticon_index_XXXXXX.html"));
    // The file has to outlast this function, since the view loads it by path afterwards;
    // RemoveIndexPage deletes it instead.
    file.setAutoRemove(false);
    if (!file.open())
        return; // the view shows its empty page; Cancel still closes
    // Stored only once the file is open, so an empty m_strIndexPath means there is no page to
    // remove.
    m_strIndexPath = file.fileName();
    file.write(m_index.PageText(fade));
    file.close();
}

void CSendEmail_InsertFaceDlg::OnLinkClicked(const QUrl& url)
{
    const EmoticonEntry* entry = m_index.Find(url);
    if (!entry)
        return;
    // The entry belongs to m_index, so path and address are copied for the caller to fetch after
    // closing.
    m_strSelected = entry->path;
    m_selectedUrl = entry->Url();
    EmoticonIndex::CountUse(entry->path);
    accept();
}

void CSendEmail_InsertFaceDlg::OnOK()
{
    // The destructor tries again later, which covers the other ways of closing; after this call it
    // finds no file and changes nothing.
    RemoveIndexPage();
    CResizableDialog::OnOK();
}

void CSendEmail_InsertFaceDlg::RemoveIndexPage()
{
    if (!m_strIndexPath.isEmpty())
        QFile::remove(m_strIndexPath);
}
