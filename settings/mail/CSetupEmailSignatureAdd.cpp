/*
 * Edits one signature in a dialog and hands the result back through the caller's EmailSignature
 * object. OnInitDialog writes the HTML to show into a temporary file, ticks the accounts that use
 * the signature and loads the file into the editor, which goes into design mode once the document
 * is ready. SelectKind keeps one of the three input areas active, and OnOK reads just that one.
 * Toolbar and context menu both end in RunCommand, which tells fonts, sizes and other commands
 * apart by number. The caller's object and the account assignments stay untouched until OnOK has
 * accepted the name.
 */
#include "settings/mail/CSetupEmailSignatureAdd.h"

#include "foundation/DataFolders.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/Utilities.h"
#include "foundation/controls/CTrackLookButton.h"
#include "foundation/html/CHtmlEditCtrl2.h"
#include "mail/accounts/ApplicationServices.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "mailui/composer/ComposerCommands.h"
#include "mailui/composer/extras/CSendEmail_InsertFaceDlg.h"
#include "mailui/composer/extras/EmailSignature.h"
#include "mailui/sending/WriteTextAsHtmlFile.h"
#include "platform/Clock.h"
#include "platform/WideText.h"
#include "settings/general/PageControls.h"

#include <QAction>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kLangFontSize = 316;
constexpr int kLangTextFiles = 529;
constexpr int kLangAllFiles = 528;
constexpr int kLangShowSource = 1491;
constexpr int kLangEmoticon = 1495;
constexpr int kLangUnderline = 1498;
constexpr int kLangAlignLeft = 1913;
constexpr int kLangAlignRight = 1914;
constexpr int kLangCentre = 1915;
constexpr int kLangHorizontalLine = 1501;
constexpr int kLangHyperlink = 1497;
constexpr int kLangPicture = 1484;
// The position counts, not the text: an index from 0 to 6 is added to CMD_FIRST_SIZE for the menu
// and becomes HTML size 1 to 7 in RunCommand. Adding, removing or reordering entries shifts that
// mapping.
constexpr const char* kFontSizes[] = {"8", "10", "12", "14", "18", "24", "36"};

QString AccountValue(int account)
{
    return QStringLiteral("_Setup_Email_Konto%1_Signature_Name").arg(account);
}
} // namespace

// Builds the controls and connections; the contents come in OnInitDialog. The signature pointer is
// kept but not owned, and must stay valid until OnOK has filled the object in. The tick count in
// the temporary file's name keeps dialogs opened at different moments from sharing a file.
CSetupEmailSignatureAdd::CSetupEmailSignatureAdd(EmailSignature* signature, QWidget* parent)
    : CResizableDialog(parent)
    , m_signature(signature)
    , m_tempPath(QStringLiteral("%1/_cv_tmp_##_%2.html")
                     .arg(QString::fromUtf16(GetTempFilesFolder()))
                     .arg(quint32(Clock::TickMs())))
{
    setWindowTitle(QStringLiteral("$751 Mail signatures"));
    EnablePlacement(QStringLiteral("POS_AddSignature"));

    QLabel* nameLabel = NewLabel(this, 0, "$754 Name of signature:");
    m_name = NewLineEdit(this, ID_NAME);
    nameLabel->setBuddy(m_name);
    m_htmlRadio = NewRadioButton(this, ID_HTML, "$758 Signature text (HTML):");
    m_plainRadio = NewRadioButton(this, ID_PLAIN, "$755 Signature text (plain text):");
    m_fileRadio = NewRadioButton(this, ID_FILE, "$756 Signature from file:");
    // SelectKind alone decides which button is on. Without automatic exclusion, a click on the
    // button that is already on switches it off, and the clicked handler then has SelectKind
    // switch it on again.
    for (QRadioButton* radio : {m_htmlRadio, m_plainRadio, m_fileRadio})
        radio->setAutoExclusive(false);

    auto* frame = new QWidget(this);
    frame->setObjectName(QString::number(ID_HTML_FRAME));
    m_toolBar = new QToolBar(frame);
    m_toolBar->setObjectName(QString::number(ID_TOOLBAR));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_editor = new CHtmlEditCtrl2(frame);
    m_editor->setObjectName(QString::number(ID_HTML_EDITOR));
    m_editor->SetRegisterAsDropTarget(FALSE);
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    m_editor->setMinimumHeight(160);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(m_toolBar);
    frameLayout->addWidget(m_editor, 1);

    using namespace ComposerCommand;
    AddToolButton(CMD_TEXT_COLOUR, QStringLiteral("A"), QStringLiteral("Text colour"));
    AddToolButton(Emoticon, QStringLiteral(":-)"), LangLine(kLangEmoticon));
    m_toolBar->addSeparator();
    AddToolButton(Bold, QStringLiteral("B"), QStringLiteral("Bold"));
    AddToolButton(Italic, QStringLiteral("I"), QStringLiteral("Italic"));
    AddToolButton(Underline, QStringLiteral("U"), LangLine(kLangUnderline));
    m_toolBar->addSeparator();
    AddToolButton(JustifyLeft, QStringLiteral("\u2190"), LangLine(kLangAlignLeft));
    AddToolButton(JustifyCenter, QStringLiteral("\u2194"), LangLine(kLangCentre));
    AddToolButton(JustifyRight, QStringLiteral("\u2192"), LangLine(kLangAlignRight));
    m_toolBar->addSeparator();
    AddToolButton(HorizontalLine, QStringLiteral("\u2014"),
                  LangLine(kLangHorizontalLine));
    AddToolButton(Hyperlink, QStringLiteral("Link"), LangLine(kLangHyperlink));
    AddToolButton(Picture, QStringLiteral("Pic"), LangLine(kLangPicture));

    m_plainText = new QPlainTextEdit(this);
    m_plainText->setObjectName(QString::number(ID_PLAIN_TEXT));
    m_plainText->setMaximumHeight(80);
    m_filePath = NewLineEdit(this, ID_FILE_PATH);
    m_browse = NewButton(this, ID_BROWSE, "...");
    m_browse->setToolTip(QStringLiteral("$134 Browse"));

    auto* accountsGroup = new QGroupBox(QStringLiteral("$757 List of accounts that should use this signature:"), this);
    accountsGroup->setObjectName(QStringLiteral("8041"));
    m_accounts = new QTreeWidget(accountsGroup);
    m_accounts->setObjectName(QString::number(ID_ACCOUNTS));
    m_accounts->setHeaderHidden(true);
    m_accounts->setRootIsDecorated(false);
    auto* accountsLayout = new QVBoxLayout(accountsGroup);
    accountsLayout->addWidget(m_accounts);

    auto* ok = new CTrackLookButton(QStringLiteral("$50 &OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->SetIcon(173, 20, 10);
    ok->setDefault(true);
    auto* cancel = new CTrackLookButton(QStringLiteral("$51 &Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->SetIcon(8007, 20, 16);

    auto* layout = new QGridLayout(this);
    layout->addWidget(nameLabel, 0, 0, 1, 2);
    layout->addWidget(m_name, 1, 0, 1, 2);
    layout->addWidget(m_htmlRadio, 2, 0, 1, 2);
    layout->addWidget(frame, 3, 0, 1, 2);
    layout->addWidget(m_plainRadio, 4, 0, 1, 2);
    layout->addWidget(m_plainText, 5, 0, 1, 2);
    layout->addWidget(m_fileRadio, 6, 0, 1, 2);
    layout->addWidget(m_filePath, 7, 0);
    layout->addWidget(m_browse, 7, 1);
    layout->addWidget(accountsGroup, 0, 2, 8, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 8, 0, 1, 3);
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(2, 1);

    // The handlers hang on clicked, which setChecked does not emit, so SelectKind can set all
    // three buttons without calling itself again.
    connect(m_htmlRadio, &QRadioButton::clicked, this, [this] { SelectKind(ID_HTML); });
    connect(m_plainRadio, &QRadioButton::clicked, this, [this] { SelectKind(ID_PLAIN); });
    connect(m_fileRadio, &QRadioButton::clicked, this, [this] { SelectKind(ID_FILE); });
    connect(m_browse, &QPushButton::clicked, this, &CSetupEmailSignatureAdd::OnBrowse);
    connect(m_editor, &CWebBrowser2::DocumentComplete, this, &CSetupEmailSignatureAdd::OnEditorLoaded);
    connect(m_editor, &QWidget::customContextMenuRequested, this, &CSetupEmailSignatureAdd::ShowContextMenu);
    connect(ok, &QPushButton::clicked, this, &CSetupEmailSignatureAdd::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CSetupEmailSignatureAdd::OnCancel);
}

// Runs however the dialog was closed, so the temporary file goes away after Cancel too. If it was
// never written, remove just returns false.
CSetupEmailSignatureAdd::~CSetupEmailSignatureAdd()
{
    QFile::remove(m_tempPath);
}

void CSetupEmailSignatureAdd::AddToolButton(int command, const QString& text, const QString& tip)
{
    QAction* action = m_toolBar->addAction(text);
    action->setToolTip(tip);
    action->setData(command);
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
}

// The list gets one item per account in account order, because WriteAccountAssignments uses the
// item's position as the account number. The temporary file has to be complete and the radio
// button set before Navigate starts the load, since OnEditorLoaded looks at the button.
void CSetupEmailSignatureAdd::OnInitDialog()
{
    const EmailAccountList& accounts = TheAccountList();
    for (int index = 0; index < accounts.GetCount(); ++index) {
        EmailAccountSettings account;
        accounts.GetAccount(index, account);
        auto* item = new QTreeWidgetItem(m_accounts, {QStringLiteral("%1  (%2)").arg(account.sShortName, account.sEmail)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A new signature has an empty name, which equals the empty Signature_Name of an account
        // without a signature. Without the first test, such accounts would all start out ticked.
        const bool uses = !m_signature->name.isEmpty() && account.Signature_Name == m_signature->name;
        item->setCheckState(0, uses ? Qt::Checked : Qt::Unchecked);
    }
    // Gives the editor a document to load even when the signature is new, plain text or a file. A
    // stored HTML signature replaces it below.
    WriteTextAsHtmlFile(m_tempPath, QStringLiteral("&nbsp;"));
    int kind = ID_HTML;
    if (!m_signature->name.isEmpty()) {
        m_name->setText(m_signature->name);
        if (m_signature->kind == EmailSignature::KIND_FILE) {
            m_filePath->setText(m_signature->content);
            kind = ID_FILE;
        } else if (m_signature->kind == EmailSignature::KIND_PLAIN) {
            m_plainText->setPlainText(m_signature->content);
            kind = ID_PLAIN;
        } else {
            // The signature is a document already: it is shown as it is, not wrapped again.
            QFile file(m_tempPath);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(AsciiWithCharacterReferences(m_signature->content));
        }
    }
    SelectKind(kind);
    m_editor->Navigate(m_tempPath);
}

// Makes one kind the current one: its button is on and its input enabled, the other two are off
// and disabled. None of the inputs is cleared here; OnOK later reads just the one whose button is
// on.
void CSetupEmailSignatureAdd::SelectKind(int radioId)
{
    m_htmlRadio->setChecked(radioId == ID_HTML);
    m_plainRadio->setChecked(radioId == ID_PLAIN);
    m_fileRadio->setChecked(radioId == ID_FILE);
    m_editor->setEnabled(radioId == ID_HTML);
    m_toolBar->setEnabled(radioId == ID_HTML);
    m_plainText->setEnabled(radioId == ID_PLAIN);
    m_filePath->setEnabled(radioId == ID_FILE);
    m_browse->setEnabled(radioId == ID_FILE);
    // Design mode is set here only for a document that has loaded far enough. For an earlier
    // choice OnEditorLoaded makes up for it when loading ends.
    if (m_editor->GetReadyState() >= CWebBrowser2::Interactive)
        m_editor->SetDesignMode(radioId == ID_HTML ? TRUE : FALSE);
}

void CSetupEmailSignatureAdd::OnEditorLoaded(bool ok)
{
    if (ok && m_htmlRadio->isChecked())
        m_editor->SetDesignMode(TRUE);
}

void CSetupEmailSignatureAdd::OnBrowse()
{
    const QString filter = QStringLiteral("%1 (*.txt);;HTML files (*.html);;%2 (*)")
                               .arg(LangLine(kLangTextFiles), LangLine(kLangAllFiles));
    const QString path = QFileDialog::getOpenFileName(this, QString(), m_filePath->text(), filter);
    if (!path.isEmpty())
        m_filePath->setText(path);
}

// An entry carries its command number as data and is not connected to anything; ShowContextMenu
// reads the number of the chosen action and passes it to RunCommand.
QMenu* CSetupEmailSignatureAdd::BuildContextMenu()
{
    using namespace ComposerCommand;
    auto* menu = new QMenu(this);
    const auto add = [](QMenu* to, const QString& text, int command) { to->addAction(text)->setData(command); };
    add(menu, QStringLiteral("Undo"), Undo);
    add(menu, QStringLiteral("Redo"), Redo);
    menu->addSeparator();
    add(menu, QStringLiteral("Cut"), Cut);
    add(menu, QStringLiteral("Copy"), Copy);
    add(menu, QStringLiteral("Paste"), Paste);
    menu->addSeparator();
    add(menu, QStringLiteral("Select All"), SelectAll);
    add(menu, LangLine(kLangShowSource), CMD_VIEW_SOURCE);
    QMenu* faces = menu->addMenu(QStringLiteral("Font"));
    const QStringList families = QFontDatabase::families();
    // The number stands for the place in the family list: the fourth family gets 200 + 3 = 203,
    // and RunCommand takes 200 off again to find it. Both methods therefore have to use the same
    // list in the same order.
    for (qsizetype index = 0; index < families.size(); ++index)
        add(faces, families[index], CMD_FIRST_FACE + int(index));
    QMenu* sizes = menu->addMenu(LangLine(kLangFontSize));
    for (int index = 0; index < int(std::size(kFontSizes)); ++index)
        add(sizes, QString::fromLatin1(kFontSizes[index]), CMD_FIRST_SIZE + index);
    return menu;
}

void CSetupEmailSignatureAdd::ShowContextMenu(const QPoint& at)
{
    // The menu's parent is the dialog, so without the unique_ptr each right click would leave
    // another menu behind until the dialog is destroyed.
    const std::unique_ptr<QMenu> menu(BuildContextMenu());
    if (const QAction* chosen = menu->exec(m_editor->mapToGlobal(at)))
        RunCommand(chosen->data().toInt());
}

// The font and size ranges are tested before the switch, so a fixed command whose number fell into
// one of them would never reach its case. An unknown number does nothing.
void CSetupEmailSignatureAdd::RunCommand(int command)
{
    using namespace ComposerCommand;
    CHtmlEditCtrl2& editor = *m_editor;
    const QStringList families = QFontDatabase::families();
    if (command >= CMD_FIRST_FACE && command - CMD_FIRST_FACE < families.size()) {
        editor.SetFontFace(families[command - CMD_FIRST_FACE]);
        return;
    }
    // With seven sizes the range is 100 to 106. Command 102 is index 2, shown as 12 in the menu,
    // and gives 102 - 100 + 1 = size 3.
    if (command >= CMD_FIRST_SIZE && command < CMD_FIRST_SIZE + int(std::size(kFontSizes))) {
        // 8 to 36 points are the HTML sizes 1 to 7.
        editor.SetFontSize(short(command - CMD_FIRST_SIZE + 1));
        return;
    }
    switch (command) {
    case CMD_VIEW_SOURCE: editor.ViewSource(); break;
    case CMD_TEXT_COLOUR: OnTextColour(); break;
    case Emoticon: OnEmoticon(); break;
    case Bold: editor.Bold(); break;
    case Italic: editor.Italic(); break;
    case Underline: editor.Underline(); break;
    case JustifyLeft: editor.JustifyLeft(); break;
    case JustifyCenter: editor.JustifyCenter(); break;
    case JustifyRight: editor.JustifyRight(); break;
    case HorizontalLine: editor.HorizontalLine(); break;
    case Hyperlink: editor.CreateLink(QString()); break;
    case Picture: editor.InsertImage(QString()); break;
    case Undo: editor.Undo(); break;
    case Redo: editor.Redo(); break;
    case Cut: editor.Cut(); break;
    case Copy: editor.Copy(); break;
    case Paste: editor.Paste(); break;
    case SelectAll: editor.SelectAll(); break;
    default: break;
    }
}

void CSetupEmailSignatureAdd::OnTextColour()
{
    const QColor colour = QColorDialog::getColor(Qt::black, this);
    // COLORREF keeps red in the lowest byte, then green, then blue: red 255, green 128, blue 0
    // gives 255 + 128 * 256 = 33023, or 0x80FF. Cancel returns an invalid colour and changes
    // nothing.
    if (colour.isValid())
        m_editor->SetForeColor(COLORREF(colour.red()) | (COLORREF(colour.green()) << 8) | (COLORREF(colour.blue()) << 16));
}

void CSetupEmailSignatureAdd::OnEmoticon()
{
    CSendEmail_InsertFaceDlg picker(this);
    if (picker.DoModal() == IDOK && !picker.GetSelectedEmoticon().isEmpty())
        m_editor->InsertImage(picker.GetSelectedEmoticonUrl().toString(QUrl::FullyEncoded));
}

// A refused name leaves the dialog open and the caller's object unchanged. Trimming serves the
// test only: the name is stored as typed. It has to be stored before WriteAccountAssignments,
// which writes m_signature->name to the accounts.
void CSetupEmailSignatureAdd::OnOK()
{
    // A signature without a name is never loaded again: it would vanish at the next start.
    if (m_name->text().trimmed().isEmpty()) {
        PlayAlertBeep();
        m_name->setFocus();
        return;
    }
    m_signature->name = m_name->text();
    if (m_plainRadio->isChecked()) {
        m_signature->content = m_plainText->toPlainText();
        m_signature->kind = EmailSignature::KIND_PLAIN;
    } else if (m_fileRadio->isChecked()) {
        m_signature->content = m_filePath->text();
        m_signature->kind = EmailSignature::KIND_FILE;
    } else {
        QString html;
        m_editor->GetDocumentHTML(html, FALSE);
        m_signature->content = html;
        m_signature->kind = EmailSignature::KIND_HTML;
    }
    WriteAccountAssignments();
    CResizableDialog::OnOK();
}

// Stores the signature's name with the ticked accounts. An unticked account is cleared only if it
// holds this very name, so an account that uses a different signature keeps it. Items and accounts
// are matched by position alone.
void CSetupEmailSignatureAdd::WriteAccountAssignments()
{
    const EmailAccountList& accounts = TheAccountList();
    for (int index = 0; index < accounts.GetCount() && index < m_accounts->topLevelItemCount(); ++index) {
        EmailAccountSettings account;
        accounts.GetAccount(index, account);
        if (m_accounts->topLevelItem(index)->checkState(0) == Qt::Checked)
            WriteRegString(Wide(AccountValue(index)), m_signature->name, EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
        else if (account.Signature_Name == m_signature->name)
            WriteRegString(Wide(AccountValue(index)), QString(), EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
    }
    // Waits until the loop is done, because the loop still reads from the account list that is
    // reloaded here.
    ReloadAccountList(TRUE);
}
