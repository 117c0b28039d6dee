/*
 * Runs the composer from start page to applied template. OnInitDialog restores the saved layout
 * and loads the preview; its DocumentComplete starts a timer, and PollPreview waits for the
 * finished document, hands it to the pages and declares the dialog ready. The pages edit the parts
 * of the shared m_template, which LoadFile fills, WriteCurrentFile stores and OnOK writes into the
 * message. Page snapshots mark the unmodified state: they are renewed after loading, opening and
 * saving, and OnCancel asks about changes made since.
 */
#include "modules/letters/dialog/CLetterCreatorDlg.h"

#include "foundation/BCMenu.h"
#include "foundation/CBusyCursor.h"
#include "foundation/CLang.h"
#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CResizableSheetNonModal.h"
#include "foundation/controls/CTrackLookButton.h"
#include "foundation/controls/CTrackSelectButton.h"
#include "foundation/html/CHtmlEditCtrl2.h"
#include "modules/letters/dialog/CSplitterControl.h"
#include "modules/letters/model/ApplyLetterTemplate.h"
#include "modules/letters/model/LetterTemplateFile.h"
#include "modules/letters/pagebase/CFoliosetApp.h"
#include "modules/letters/pages/CBodyPropertyPage.h"
#include "modules/letters/pages/CCommonPage.h"
#include "modules/letters/pages/CFooterPropertyPage.h"
#include "modules/letters/pages/CHeaderPropertyPage.h"
#include "modules/letters/pages/CLMarginPropertyPage.h"
#include "modules/letters/pages/CRMarginPropertyPage.h"
#include "modules/letters/pages/LetterMenuIcon.h"
#include "modules/letters/pages/LetterPageEditor.h"
#include "platform/DialogService.h"
#include "platform/WideText.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>

namespace {
constexpr int kPreviewPollMs = 10;
// Time between filling the pages from a file and taking that content as their unmodified state.
constexpr int kSnapshotDelayMs = 500;
constexpr int kLayoutMargin = 10;
// Windows error numbers, shown to the user in ShowCreateError; ErrorCodeOf picks one from errno.
constexpr DWORD kErrorAccessDenied = 5;
constexpr DWORD kErrorPathNotFound = 3;
constexpr DWORD kErrorCannotMake = 82;
// These names are the keys of stored user settings. Changing even the spelling would lose the
// values already saved.
const QString kSplitterValue = u"SPLITER_LetterCreator"_qs;
const QString kLastPageValue = u"LETTER_CR_last_page"_qs;
const QString kLastSavedValue = u"#LetterCLD"_qs;
const QString kPreviewFile = u"__LcPreviewPane.html"_qs;

QString FileFilter()
{
    // QFileDialog separates its filters with a double semicolon.
    return CFoliosetApp::Text(1902, u"Letter composer template files"_qs) + u" (*.cvl);;"_qs
        + CFoliosetApp::Text(528, u"All files"_qs) + u" (*)"_qs;
}

// The system's code for a file that could not be created with that errno.
DWORD ErrorCodeOf(int error)
{
    // For example a read-only file system (EROFS) gives 5, a path through a plain file (ENOTDIR)
    // gives 3, and a full disk (ENOSPC) falls through to 82.
    if (error == EACCES || error == EPERM || error == EROFS)
        return kErrorAccessDenied;
    if (error == ENOENT || error == ENOTDIR)
        return kErrorPathNotFound;
    return kErrorCannotMake;
}

// The system's words for an error code of a file that could not be created.
QString SystemErrorText(DWORD code, int error)
{
    // The three errno values behind code 5 share this one text; for other codes the C library
    // describes the original errno.
    if (code == kErrorAccessDenied)
        return u"Access is denied."_qs;
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

// m_template takes the normalised folder, so m_workingFolder must stay declared before it in the
// class: members are initialised in declaration order.
CLetterCreatorDlg::CLetterCreatorDlg(IHTMLDocument2* message, const QString& workingFolder, QWidget* parent)
    : CResizableDialog(parent)
    , m_message(HtmlPtr<IHTMLDocument2>::Query(message))
    , m_workingFolder(NormaliseFolder(workingFolder))
    , m_template(m_workingFolder)
    , m_recentFiles(u"#LetterCreatorMruOpen"_qs, QString::fromUtf16(CALVORO_MAIN_KEY), kRecentFiles, HKEY_CURRENT_USER)
{
    // Object names are the numeric control ids, by which callers that see only widgets find the
    // dialog and its buttons.
    setObjectName(u"102"_qs);
    setWindowTitle(u"$1881 Letter Composer"_qs);
    m_previewTimer.setInterval(kPreviewPollMs);
    connect(&m_previewTimer, &QTimer::timeout, this, &CLetterCreatorDlg::PollPreview);
    m_snapshotTimer.setSingleShot(true);
    connect(&m_snapshotTimer, &QTimer::timeout, this, [this] {
        for (CLetterCreatorPage* page : m_pages)
            page->TakeSnapshot();
    });
    BuildControls();
    // Comes after BuildControls so that the buttons and their numbered captions exist when the
    // window is translated.
    CFoliosetApp::TranslateWindow(this);
    EnablePlacement(u"LETTER_CR_Pos"_qs);
}

CLetterCreatorDlg::~CLetterCreatorDlg() = default;

QString CLetterCreatorDlg::NormaliseFolder(const QString& folder)
{
    // Trimming comes first so that quotes surrounded by blanks are still found at the ends. For
    // example, a quoted C:\Temp\x becomes C:/Temp/x/ without quotes.
    QString path = folder.trimmed();
    // The length check keeps a single quote character from counting as both the opening and the
    // closing one.
    if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"'))
        path = path.mid(1, path.size() - 2);
    path.replace(u'\\', u'/');
    // An empty folder stays empty; adding a slash would turn it into the root directory.
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    return path;
}

void CLetterCreatorDlg::BuildControls()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kLayoutMargin, kLayoutMargin, kLayoutMargin, kLayoutMargin);
    // No spacing, so the splitter starts exactly where the sheet ends and the widths below decide
    // its position.
    layout->setSpacing(0);

    m_sheet = new CResizableSheetNonModal(QString(), this);
    m_sheet->setObjectName(u"1006"_qs);
    // This order is shared with the two title arrays below and with the page index kept in the
    // registry, so a new or moved page must be changed in all of them. Each page works directly on
    // its own part of m_template.
    m_pages << new CBodyPropertyPage(m_template.Body(), m_sheet)
            << new CHeaderPropertyPage(m_template.Section(SectionTemplate::Place::Top), m_sheet)
            << new CFooterPropertyPage(m_template.Section(SectionTemplate::Place::Bottom), m_sheet)
            << new CLMarginPropertyPage(m_template.Section(SectionTemplate::Place::Left), m_sheet)
            << new CRMarginPropertyPage(m_template.Section(SectionTemplate::Place::Right), m_sheet)
            << new CCommonPage(m_template.Common(), m_sheet);
    const int titles[] = {1886, 1890, 1893, 1891, 1892, 1894};
    const char* english[] = {"Body", "Top", "Bottom", "Left", "Right", "Common"};
    for (int i = 0; i < 6; ++i)
        m_sheet->AddPage(m_pages[i], CFoliosetApp::Text(titles[i], QString::fromLatin1(english[i])));
    m_sheet->SetMultilineTabs(false);
    // The sheet begins after the left margin of 10, so a width of 363 - 10 = 353 puts its right
    // edge, and the splitter, at x 363.
    m_sheet->setFixedWidth(kSplitterPlace - kLayoutMargin);
    layout->addWidget(m_sheet);

    m_splitter = new CSplitterControl(this);
    m_splitter->setObjectName(QString::number(ID_SPLITTER));
    m_splitter->SetRange(kSplitterMinimum, kSplitterMaximum);
    connect(m_splitter, &CSplitterControl::Moved, this, &CLetterCreatorDlg::MoveSplitter);
    layout->addWidget(m_splitter);

    auto* right = new QVBoxLayout;
    auto* buttons = new QHBoxLayout;
    m_open = new CTrackSelectButton(u"$1898 Open"_qs, this);
    m_open->setObjectName(QString::number(ID_OPEN));
    m_save = new CTrackSelectButton(u"$1899 Save"_qs, this);
    m_save->setObjectName(QString::number(ID_SAVE));
    m_apply = new CTrackLookButton(u"$102 Apply"_qs, this);
    m_apply->setObjectName(QString::number(IDOK));
    m_apply->setDefault(true);
    m_cancel = new CTrackLookButton(u"$51 Cancel"_qs, this);
    m_cancel->setObjectName(QString::number(IDCANCEL));
    m_apply->SetIcon(154, 15, 9);
    m_cancel->SetIcon(155, 16, 16);
    m_save->SetIcon(153, 14, 14);
    m_open->SetIcon(271, 19, 17);
    // The braces need one common element type, hence the casts of the two drop-down buttons to
    // their base class.
    for (CTrackLookButton* button : {static_cast<CTrackLookButton*>(m_open), static_cast<CTrackLookButton*>(m_save), m_apply, m_cancel}) {
        button->SetAlign(2);
        buttons->addWidget(button);
    }
    // The drop-down half of each button opens a menu, while a click on its face runs the command
    // itself. Both end in OnCommand, which gets the id from the signal's WPARAM.
    m_save->SetDropDownMessage(WM_COMMAND, 0, ID_SAVE_MENU);
    m_open->SetDropDownMessage(WM_COMMAND, 0, ID_RECENT_FILES);
    connect(m_save, &CTrackSelectButton::DropDownMessage, this, [this](UINT, WPARAM w, LPARAM) { OnCommand(int(w)); });
    connect(m_open, &CTrackSelectButton::DropDownMessage, this, [this](UINT, WPARAM w, LPARAM) { OnCommand(int(w)); });
    connect(m_open, &QPushButton::clicked, this, [this] { OnCommand(ID_OPEN); });
    connect(m_save, &QPushButton::clicked, this, [this] { OnCommand(ID_SAVE); });
    connect(m_apply, &QPushButton::clicked, this, &CLetterCreatorDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CLetterCreatorDlg::reject);
    right->addLayout(buttons);
    m_preview = new CHtmlEditCtrl2(this);
    m_preview->setObjectName(QString::number(ID_PREVIEW));
    m_preview->setMinimumSize(200, 200);
    // A completed load only starts the polling; PollPreview takes the document once the control
    // also reports itself complete.
    connect(m_preview, &CWebBrowser2::DocumentComplete, this, [this](bool) { m_previewTimer.start(); });
    // The preview shows no context menu.
    m_previewUi.SetMenuEnabled(false);
    m_previewUi.Install(m_preview);
    right->addWidget(m_preview, 1);
    layout->addLayout(right, 1);
    resize(828, 490);
}

void CLetterCreatorDlg::OnInitDialog()
{
    const int offset = ReadRegInt(Wide(kSplitterValue), kDefaultSplitterOffset, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    const int lastPage = ReadRegInt(Wide(kLastPageValue), 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // Page 0 is left out because it needs no switching; it is also the default when nothing is
    // stored. A stored index outside 1 to 5 is ignored.
    if (lastPage >= 1 && lastPage <= 5)
        m_sheet->SetActivePage(lastPage);
    LoadPreview();
    m_apply->setEnabled(static_cast<bool>(m_message));
    // m_splitterOffset is still 0 here, so the stored offset can be passed as the distance to
    // move. The default 27 puts the splitter at 363 + 27 = 390 and makes the sheet 380 wide.
    if (offset != 0)
        MoveSplitter(offset);
    SetCaption();
}

void CLetterCreatorDlg::MoveSplitter(int delta)
{
    // The offset is relative to kSplitterPlace. With an offset of 27 and a delta of -60, wanted is
    // 330, clamped to 350; the new offset is -13 and the sheet 340 wide.
    const int wanted = kSplitterPlace + m_splitterOffset + delta;
    const int clamped = std::clamp(wanted, kSplitterMinimum, kSplitterMaximum);
    // Keeps the offset really reached, not the one asked for, so dragging past the end doesn't
    // build up a distance to be dragged back.
    m_splitterOffset = clamped - kSplitterPlace;
    m_sheet->setFixedWidth(clamped - kLayoutMargin);
    update();
    WriteRegInt(Wide(kSplitterValue), m_splitterOffset, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

void CLetterCreatorDlg::LoadPreview()
{
    // A preview that has already delivered its document is not loaded again.
    if (m_previewDocument)
        return;
    // Without its working files the dialog still works from memory; the user learns why
    // pictures may then not be kept.
    const int error = LetterPageEditor::ShowStartPage(m_preview, m_workingFolder, kPreviewFile, LetterTemplate::kPreviewHtml);
    if (error != 0)
        ShowCreateError(m_workingFolder + kPreviewFile, ErrorCodeOf(error), error);
}

void CLetterCreatorDlg::PollPreview()
{
    // Repeated on every tick, ahead of the state check, to keep the edit control a plain view.
    m_preview->SetDesignMode(FALSE);
    if (m_preview->GetReadyState() != CWebBrowser2::Complete)
        return;
    // Stopped before the document is fetched, so polling ends even if GetDocument fails; the pages
    // are then left alone and Ready is not emitted.
    m_previewTimer.stop();
    m_previewDocument.Reset();
    if (FAILED(m_preview->GetDocument(m_previewDocument.Out())))
        return;
    for (CLetterCreatorPage* page : m_pages)
        page->LoadFromDocument(m_previewDocument.Get(), m_message.Get());
    // A second pass, so that no snapshot is taken before every page has loaded from the shared
    // preview document.
    for (CLetterCreatorPage* page : m_pages)
        page->TakeSnapshot();
    // Set before the signal, so a slot that asks IsReady already gets true.
    m_ready = true;
    emit Ready();
}

void CLetterCreatorDlg::SetCaption()
{
    const QString name = CFoliosetApp::Text(1881, u"Letter composer"_qs);
    // Passing both strings to one arg call fills the places in a single pass, so a file name
    // containing %1 is not expanded again.
    setWindowTitle(m_currentFile.isEmpty() ? name : QStringLiteral("%1  [%2]").arg(name, m_currentFile));
}

void CLetterCreatorDlg::OnCommand(int id)
{
    switch (id) {
    case ID_OPEN: OnOpen(); return;
    // The button's face and the first item of its menu have different ids but do the same; unknown
    // ids are ignored.
    case ID_SAVE:
    case ID_SAVE_ITEM: OnSaveCommand(); return;
    case ID_SAVE_AS: OnSaveAs(); return;
    case ID_SAVE_MENU: {
        QMenu* menu = BuildSaveMenu();
        ShowMenuUnder(menu, m_save);
        return;
    }
    case ID_RECENT_FILES: {
        QMenu* menu = BuildRecentMenu();
        ShowMenuUnder(menu, m_open);
        return;
    }
    default: return;
    }
}

QMenu* CLetterCreatorDlg::BuildSaveMenu()
{
    auto* menu = new BCMenu(this);
    menu->setTitle(u"Template"_qs);
    menu->setObjectName(u"151"_qs);
    menu->AppendODMenu(u"$1899 Save"_qs, MF_STRING, ID_SAVE_ITEM, LetterMenuIcon(ID_SAVE_ITEM));
    menu->AppendODMenu(u"$1900 Save As..."_qs, MF_STRING, ID_SAVE_AS, LetterMenuIcon(ID_SAVE_AS));
    CFoliosetApp::Lang().TranslateMenu(menu, TRUE);
    for (QAction* action : menu->actions()) {
        // The id is captured by value, and the menu choice then takes the same route through
        // OnCommand as a button click.
        const int id = action->data().toInt();
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    return menu;
}

QMenu* CLetterCreatorDlg::BuildRecentMenu()
{
    auto* menu = new BCMenu(this);
    menu->setObjectName(u"RecentFiles"_qs);
    const QIcon icon = LetterMenuIcon(kRecentFileIcon);
    UINT id = 0;
    for (const QString& path : m_recentFiles.Paths()) {
        // Items are numbered from 1, but these ids never reach OnCommand: each action loads its
        // own path directly.
        QAction* action = menu->AppendODMenu(path, MF_STRING, ++id, icon);
        // The path must be a copy. LoadFile passes it to m_recentFiles.Add, which removes and
        // reinserts entries of the very list being walked here.
        connect(action, &QAction::triggered, this, [this, path] { LoadFile(path); });
    }
    return menu;
}

void CLetterCreatorDlg::ShowMenuUnder(QMenu* menu, QWidget* button)
{
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The point (0, height) is the button's lower left corner, so the menu hangs from it. exec
    // returns when the menu has closed.
    menu->exec(button->mapToGlobal(QPoint(0, button->height())));
    menu->deleteLater();
}

void CLetterCreatorDlg::OnOpen()
{
    QFileDialog dialog(this);
    dialog.setObjectName(u"OpenTemplateDialog"_qs);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(u"cvl"_qs);
    dialog.setNameFilter(FileFilter());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        LoadFile(dialog.selectedFiles().first());
}

void CLetterCreatorDlg::LoadFile(const QString& path)
{
    m_currentFile = path;
    SetCaption();
    // With TRUE a path that is no existing file is dropped from the recent list instead of being
    // moved to its front.
    m_recentFiles.Add(path, TRUE);
    QList<TemplatePart*> parts = m_template.Parts();
    QString error;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        DialogService::MessageBox(QStringLiteral("Cannot open the file %1.\n%2").arg(path, file.errorString()),
                                  CFoliosetApp::Name(), MB_OK | MB_ICONERROR);
        return;
    }
    const bool read = LetterTemplateFile::Read(file, m_previewDocument.Get(), parts, m_workingFolder, error);
    // Runs before the result is checked, so the controls show what the parts now hold even if
    // reading stopped partway.
    for (CLetterCreatorPage* page : m_pages)
        page->RefreshControls();
    if (!read) {
        DialogService::MessageBox(QStringLiteral("The file %1 is not in the expected format.\n%2").arg(path, error),
                                  CFoliosetApp::Name(), MB_OK | MB_ICONERROR);
        return;
    }
    // Pictures shown from the extracted files settle in the editors first.
    m_snapshotTimer.start(kSnapshotDelayMs);
}

QString CLetterCreatorDlg::AskSavePath(const QString& proposed)
{
    QFileDialog dialog(this);
    dialog.setObjectName(u"SaveTemplateDialog"_qs);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(u"cvl"_qs);
    dialog.setNameFilter(FileFilter());
    // A proposal sets both the starting directory and the file name; without one the dialog opens
    // with its own defaults.
    if (!proposed.isEmpty()) {
        dialog.setDirectory(QFileInfo(proposed).absolutePath());
        dialog.selectFile(QFileInfo(proposed).fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void CLetterCreatorDlg::OnSaveCommand()
{
    // Must be read before the value is cleared below. WriteCurrentFile stores the path again after
    // a successful write, so a cancelled or failed save leaves it empty.
    const QString folder = GetRememberedFolder(Wide(kLastSavedValue), CALVORO_MAIN_KEY);
    const QString proposed = QDir(folder).filePath(u"NewTemplate.cvl"_qs);
    WriteRegString(Wide(kLastSavedValue), QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    if (!m_currentFile.isEmpty()) {
        WriteCurrentFile();
        return;
    }
    SaveToChosenFile(proposed);
}

void CLetterCreatorDlg::OnSaveAs()
{
    SaveToChosenFile(QString());
}

void CLetterCreatorDlg::SaveToChosenFile(const QString& proposed)
{
    const QString path = AskSavePath(proposed);
    if (path.isEmpty())
        return;
    // Set before writing, because WriteCurrentFile takes its target from m_currentFile.
    m_currentFile = path;
    SetCaption();
    WriteCurrentFile();
}

BOOL CLetterCreatorDlg::WriteCurrentFile()
{
    if (m_currentFile.isEmpty())
        return FALSE;
    CBusyCursor busy(this, QCursor(Qt::WaitCursor), true);
    // The file is written under a temporary name first: that name must be creatable.
    {
        // Cleared so that an error left by some earlier call can't be reported as the reason.
        errno = 0;
        // Qt replaces the X's with random characters, so the probe for letter.cvl sits beside it
        // in the same folder and tests whether files can be created there. The inner block ends
        // its life, and removes it, before the real write begins.
        QTemporaryFile probe(m_currentFile + u".XXXXXX"_qs);
        if (!probe.open()) {
            const int error = errno;
            ShowCreateError(m_currentFile, ErrorCodeOf(error), error);
            return FALSE;
        }
    }
    QString error;
    if (!LetterTemplateFile::Write(m_currentFile, m_template.Parts(), m_workingFolder, error)) {
        DialogService::MessageBox(QStringLiteral("An error occurred while writing %1.\n%2").arg(m_currentFile, error),
                                  CFoliosetApp::Name(), MB_OK | MB_ICONERROR);
        return FALSE;
    }
    // Reached only after a successful write: the path is remembered, and the saved state becomes
    // the one IsModified compares with.
    WriteRegString(Wide(kLastSavedValue), m_currentFile, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    for (CLetterCreatorPage* page : m_pages)
        page->TakeSnapshot();
    return TRUE;
}

void CLetterCreatorDlg::ShowCreateError(const QString& path, DWORD code, int error)
{
    QString description = SystemErrorText(code, error);
    if (code == kErrorAccessDenied)
        description += u"\n"_qs + CFoliosetApp::Text(444);
    // One replace pass turns four line breaks into two, so it repeats until no blank line is left.
    while (description.contains(u"\n\n"_qs))
        description.replace(u"\n\n"_qs, u"\n"_qs);
    QString text = CFoliosetApp::Text(433, u"File name: [%s]\\nError code: [%d]\\nError description: [%s]"_qs);
    // The message text holds a backslash followed by n as two characters; here they become real
    // line breaks.
    text.replace(u"\\n"_qs, u"\n"_qs);
    // Each call fills the first matching place, so the path has to go in before the description,
    // which takes the second %s.
    text.replace(text.indexOf(u"%s"_qs), 2, path);
    text.replace(text.indexOf(u"%d"_qs), 2, QString::number(code));
    text.replace(text.indexOf(u"%s"_qs), 2, description);
    DialogService::MessageBox(text, CFoliosetApp::Text(434, u"ERROR CREATING A FILE!"_qs), MB_OK | MB_ICONERROR);
}

bool CLetterCreatorDlg::IsModified() const
{
    for (CLetterCreatorPage* page : m_pages) {
        if (page->IsModified())
            return true;
    }
    return false;
}

void CLetterCreatorDlg::OnOK()
{
    // Either document may be absent: the message when the dialog was opened without one, the
    // preview while it is still loading. The dialog then closes without applying.
    if (m_message && m_previewDocument)
        ApplyLetterTemplate(m_template.Parts(), m_message.Get(), m_previewDocument.Get());
    EndDialog(IDOK);
}

void CLetterCreatorDlg::OnCancel()
{
    if (IsModified()) {
        const int answer = DialogService::MessageBox(
            CFoliosetApp::Text(399, u"Do you want to SAVE changes before leaving this dialog ?"_qs), CFoliosetApp::Name(),
            MB_YESNOCANCEL | MB_ICONWARNING);
        if (answer == IDYES)
            OnSaveCommand();
        // Only No goes on to close. Yes has saved by now and, like Cancel, keeps the dialog open.
        if (answer != IDNO)
            return;
    }
    EndDialog(IDCANCEL);
}

void CLetterCreatorDlg::done(int result)
{
    // Stored whatever the result, for OnInitDialog to reopen the same page next time.
    WriteRegInt(Wide(kLastPageValue), m_sheet->GetActiveIndex(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    CResizableDialog::done(result);
}
