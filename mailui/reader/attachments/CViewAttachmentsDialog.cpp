/*
 * Shows the extracted parts in a list and saves or opens them from the reader's folder. The
 * constructor only builds the controls; OnInitDialog then adds the columns, reads the stored
 * options and fills the list. Each row carries its part's index as item data, and that index
 * reaches both m_parts and m_paths, so rows may be fewer than parts. The buttons, the double click
 * and OK go through SelectedPart, while saving everything walks the rows. Option changes are
 * written to the registry as soon as they are clicked.
 */
#include "mailui/reader/attachments/CViewAttachmentsDialog.h"

#include "mailui/reader/attachments/AttachmentFiles.h"
#include "mailui/reader/attachments/CopyFileWithRetry.h"
#include "mailui/reader/attachments/OpenAttachmentFile.h"
#include "mailui/reader/attachments/SaveAttachmentAs.h"

#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/ShellFunctions.h"
#include "foundation/Utilities.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "foundation/controls/CTrackLookButton.h"
#include "platform/DialogService.h"

#include <QCheckBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <map>

namespace {

constexpr LPCWSTR kDefaultActionValue = u"email_reader_attachment_def_action";
constexpr LPCWSTR kShowPicturesValue = u"email_reader_attachment_show_pic";
constexpr int kLangFileName = 891;
constexpr int kLangFileType = 892;
constexpr int kLangSize = 117;
constexpr int kLangReplaceFile = 9523;
// Widths of the name, type and size columns, used when no stored widths can be restored.
constexpr int kDefaultWidths[] = {252, 145, 105};
constexpr qsizetype kMaxShownName = 2000;

// The id becomes the object name in decimal, as with the other controls of this dialog.
CTrackLookButton* IconButton(const QString& text, int id, UINT icon, int width, int height, QWidget* parent)
{
    auto* button = new CTrackLookButton(text, parent);
    button->setObjectName(QString::number(id));
    button->SetIcon(icon, width, height);
    return button;
}

QString SizeText(const QString& path)
{
    // A file of 1536 bytes shows as "1.50 kb"; a missing file has size 0 and shows as "0.00 kb".
    return QString::asprintf("%.2f kb", double(QFileInfo(path).size()) / 1024.0);
}

// Only "2" means open; "1", a missing value or other text means save. This value is separate from
// the one the drop-down menu uses.
bool OpensByDefault()
{
    return GetRegString(kDefaultActionValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER).trimmed() == u"2"_qs;
}

} // namespace

CViewAttachmentsDialog::CViewAttachmentsDialog(const ReaderAttachments& parts, const QString& folder, QWidget* parent)
    : CResizableDialog(parent)
    , m_parts(parts)
    , m_folder(folder)
{
    setObjectName(QStringLiteral("224"));
    setWindowTitle(QStringLiteral("$890 Attachments:"));
    EnablePlacement(QStringLiteral("POS_ViewAttachments"));
    BuildControls();
}

void CViewAttachmentsDialog::BuildControls()
{
    m_list = new CListCtrlExtra(this);
    m_list->setObjectName(QStringLiteral("1044"));
    // SelectedPart looks at the first selected row only, which is enough as long as one row at
    // most can be selected.
    m_list->SetSingleSelection(true);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { OnOK(); });

    auto* saveSelected = IconButton(QStringLiteral("$897 Save selected"), 1107, 8027, 20, 14, this);
    auto* saveAll = IconButton(QStringLiteral("$898 Save all"), 1282, 8028, 20, 15, this);
    auto* openSelected = IconButton(QStringLiteral("$896 Open selected"), 1283, 271, 20, 20, this);
    connect(saveSelected, &QPushButton::clicked, this, [this] { OnSaveSelected(); });
    connect(saveAll, &QPushButton::clicked, this, [this] { OnSaveAll(); });
    connect(openSelected, &QPushButton::clicked, this, [this] { OnOpenSelected(); });
    auto* actions = new QHBoxLayout;
    for (QPushButton* button : {saveSelected, saveAll, openSelected})
        actions->addWidget(button, 1);

    auto* group = new QGroupBox(QStringLiteral("$893 Default action on double click:"), this);
    group->setObjectName(QStringLiteral("8041"));
    m_save = new QRadioButton(QStringLiteral("$895 Save attachment."), group);
    m_save->setObjectName(QStringLiteral("1285"));
    m_open = new QRadioButton(QStringLiteral("$894 Open (view) attachment."), group);
    m_open->setObjectName(QStringLiteral("1284"));
    // The clicked signal comes from the user's clicks and not from setChecked, so setting the
    // buttons in OnInitDialog writes nothing back to the registry.
    connect(m_save, &QRadioButton::clicked, this, [this] { OnDefaultAction(false); });
    connect(m_open, &QRadioButton::clicked, this, [this] { OnDefaultAction(true); });
    auto* choices = new QVBoxLayout(group);
    choices->addWidget(m_save);
    choices->addWidget(m_open);

    m_pictures = new QCheckBox(QStringLiteral("$899 Show attached pictures at the end of message in HTML view."), this);
    m_pictures->setObjectName(QStringLiteral("1286"));
    // Connected to clicked for the same reason: loading the stored state must not set
    // m_picturesChanged.
    connect(m_pictures, &QCheckBox::clicked, this, [this](bool checked) { OnPicturesClicked(checked); });

    auto* close = IconButton(QStringLiteral("$52 Cl&ose"), 1294, 8007, 20, 16, this);
    // Close shares OnOK with the double click, so it runs the default action on the selected part.
    connect(close, &QPushButton::clicked, this, [this] { OnOK(); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_pictures, 1);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(actions);
    layout->addWidget(group);
    layout->addLayout(bottom);
    resize(540, 400);
}

void CViewAttachmentsDialog::OnInitDialog()
{
    // The columns must exist before their widths are restored and before FillList sets texts in
    // columns 1 and 2.
    m_list->InsertColumn(0, LangLine(kLangFileName), CListCtrlExtra::LVCFMT_LEFT, kDefaultWidths[0]);
    m_list->InsertColumn(1, LangLine(kLangFileType), CListCtrlExtra::LVCFMT_LEFT, kDefaultWidths[1]);
    m_list->InsertColumn(2, LangLine(kLangSize), CListCtrlExtra::LVCFMT_LEFT, kDefaultWidths[2]);
    m_list->InitPersistence(QStringLiteral("_LIST_CTRL_ATTACHMENTS"), QString::fromUtf16(CALVORO_MAIN_KEY), TRUE, TRUE);
    if (!m_list->RestoreColumnWidths())
        for (int column = 0; column < 3; ++column)
            m_list->SetColumnWidth(column, kDefaultWidths[column]);

    const bool opens = OpensByDefault();
    m_open->setChecked(opens);
    m_save->setChecked(!opens);
    // Pictures are shown unless the stored value is 0; a missing value counts as 1.
    m_pictures->setChecked(ReadRegInt(kShowPicturesValue, 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0);
    FillList();
}

// Appends to m_paths and to the list without clearing either, so it counts on both being empty
// when OnInitDialog calls it.
void CViewAttachmentsDialog::FillList()
{
    const bool withInline = ShowsInlineAttachments();
    const QFileIconProvider icons;
    std::vector<QPixmap> images;
    std::map<QString, int> imageOfType; // one picture per file type
    for (size_t i = 0; i < m_parts.size(); ++i) {
        const ReaderAttachment& part = m_parts[i];
        const QString path = AttachmentPath(m_folder, part.fileName);
        // Added before hidden parts are skipped, so that m_paths has an entry for every part and
        // shares its indexes with m_parts.
        m_paths.push_back(path);
        if (!withInline && part.IsInline())
            continue;
        // The key is the last extension in lower case: "a.PDF" and "b.pdf" share one picture, and
        // "x.tar.gz" counts as "gz". Names without an extension share the empty key.
        const QString type = QFileInfo(part.fileName).suffix().toLower();
        auto image = imageOfType.find(type);
        if (image == imageOfType.end()) {
            // The first listed part of a type supplies the picture for the later ones, which saves
            // an icon lookup per file.
            QIcon icon = icons.icon(QFileInfo(path));
            if (icon.isNull()) // the file is gone
                icon = icons.icon(QAbstractFileIconProvider::File);
            images.push_back(icon.pixmap(16, 16));
            // The map keeps the picture's position in images, which is the image number InsertItem
            // is given.
            image = imageOfType.emplace(type, int(images.size() - 1)).first;
        }
        const int row = m_list->InsertItem(m_list->GetItemCount(), part.fileName.left(kMaxShownName), image->second);
        // With part 0 hidden, row 0 holds part 1; the stored index, not the row number, leads back
        // to the part.
        m_list->SetItemData(row, LPARAM(i));
        m_list->SetItemText(row, 1, part.contentType);
        m_list->SetItemText(row, 2, SizeText(path));
    }
    // Handed over after the loop, when images is complete and the numbers given to the rows all
    // have their picture.
    m_list->SetImageList(images);
}

// Gives the index of the selected part in m_parts and m_paths, or -1 without a selection; callers
// must test for that before indexing.
int CViewAttachmentsDialog::SelectedPart() const
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : int(m_list->GetItemData(rows.front().row()));
}

void CViewAttachmentsDialog::OnSaveSelected()
{
    const int part = SelectedPart();
    // Nothing is selected, so a beep is the only answer.
    if (part < 0)
        return PlayAlertBeep();
    SaveAttachmentAs(m_paths[part], m_parts[size_t(part)].fileName, this);
}

// Copies the listed parts one by one into a folder the user picks. Hidden inline parts have no row
// and are not copied. Stopping early, by Cancel or Abort, leaves the files copied so far in place.
void CViewAttachmentsDialog::OnSaveAll()
{
    WCHAR chosen[MAX_PATH] = {};
    // Cut to MAX_PATH - 1 characters, so that the zeroed buffer keeps its terminator after the
    // copy; the buffer gives the dialog its starting folder and receives the chosen one.
    const std::u16string start = LastAttachmentFolder().left(MAX_PATH - 1).toStdU16String();
    std::copy(start.begin(), start.end(), chosen);
    if (!BrowseForFolder(0, chosen, MAX_PATH, nullptr))
        return;
    const QString folder = QString::fromUtf16(chosen);
    // Remembered before copying, so the choice is kept even when the user stops halfway.
    RememberAttachmentFolder(folder);
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        const auto part = size_t(m_list->GetItemData(row));
        const QString target = AttachmentPath(folder, m_parts[part].fileName);
        if (QFileInfo::exists(target)) {
            const QString question = LangLine(kLangReplaceFile).replace(u"%s"_qs, target);
            // Yes replaces the file, No goes on with the next part and Cancel ends the whole run.
            const int answer = DialogService::MessageBox(question, windowTitle(), MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL)
                return;
            if (answer != IDYES)
                continue;
        }
        // Ignore skips the failed part and goes on; Abort ends the run. Retry is handled inside
        // CopyFileWithRetry and does not come back here.
        if (CopyFileWithRetry(m_paths[int(part)], target, this, MB_ABORTRETRYIGNORE) == IDABORT)
            return;
    }
}

void CViewAttachmentsDialog::OnOpenSelected()
{
    const int part = SelectedPart();
    if (part < 0)
        return PlayAlertBeep();
    OpenAttachmentFile(m_paths[part], this);
}

// Stores the choice in the form OpensByDefault reads and sets both buttons to match it. OnOK looks
// at the buttons, so the new action applies to the next double click.
void CViewAttachmentsDialog::OnDefaultAction(bool open)
{
    WriteRegString(kDefaultActionValue, open ? u"2"_qs : u"1"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    m_open->setChecked(open);
    m_save->setChecked(!open);
}

void CViewAttachmentsDialog::OnPicturesClicked(bool checked)
{
    WriteRegString(kShowPicturesValue, checked ? u"1"_qs : u"0"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // Stays set even when a second click restores the old state, so the caller may rebuild a view
    // that did not change.
    m_picturesChanged = true;
}

void CViewAttachmentsDialog::OnOK()
{
    // Relies on the buttons having been set by OnInitDialog; the base class's OnOK is not called,
    // which keeps the dialog open.
    if (m_save->isChecked())
        OnSaveSelected();
    else
        OnOpenSelected();
}
