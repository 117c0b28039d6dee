/*
 * Runs the mail composer window: it edits a message as plain text or in an HTML editor, keeps a
 * crash backup, and stores the result as a draft or sends it. The constructor builds the controls,
 * OnInitDialog fills them, and the HTML page is usable only once OnEditorLoaded has run. The menu
 * bar and the format bar meet in OnCommand by id. Saving and sending share ResolveRecipients,
 * PrepareBodyForSending and BuildSenderAndCharset. m_sending and m_closing keep OnOK and OnCancel
 * from running into each other, and m_strOriginalBody is the text that closing compares the body
 * with.
 */
#include "mailui/composer/CSendEmailDlg.h"

#include "foundation/CBusyCursor.h"
#include "foundation/CLang.h"
#include "foundation/DataFolders.h"
#include "foundation/LangLine.h"
#include "foundation/MessagePump.h"
#include "foundation/BstrConversion.h"
#include "foundation/RegistryAccess.h"
#include "foundation/Utilities.h"
#include "foundation/controls/CAutoCompleteComboBox.h"
#include "foundation/controls/CEditWindowHandle.h"
#include "foundation/controls/CGradientStatic.h"
#include "foundation/html/CHtmlEditCtrl2.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/accounts/ApplicationServices.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "mail/smtp/MimeMessageBuilder.h"
#include "mail/smtp/ShowSmtpError.h"
#include "mail/smtp/SmtpSession.h"
#include "mail/store/FolderOperations.h"
#include "mail/store/MailFolders.h"
#include "mailui/composer/CharsetTable.h"
#include "mailui/composer/ComposerAttachmentList.h"
#include "mailui/composer/ComposerCommands.h"
#include "mailui/composer/ComposerFormatBar.h"
#include "mailui/composer/ComposerTempFile.h"
#include "mailui/composer/RecipientCompleter.h"
#include "mailui/sending/WriteTextAsHtmlFile.h"
#include "mailui/composer/extras/CEmailTrackDlg.h"
#include "mailui/composer/extras/CEmailTrackTypeDlg.h"
#include "mailui/composer/extras/CSendEmail_InsertFaceDlg.h"
#include "mailui/composer/extras/MailtoHandler.h"
#include "mailui/composer/extras/OnlineBridge.h"
#include "mailui/composer/extras/OnlineLogin.h"
#include "mailui/composer/extras/ReaderTempFolder.h"
#include "mailui/composer/extras/TrackingMenu.h"
#include "mailui/sending/ActiveSend.h"
#include "mailui/sending/CMailtoParser.h"
#include "mailui/sending/CWaitForEmail.h"
#include "mailui/sending/MessageTracking.h"
#include "mailui/sending/ServerOperationHooks.h"
#include "modules/clients/ComModuleClients.h"
#include "modules/letters/designer/ITemplateDesigner.h"
#include "platform/ComRuntime.h"
#include "platform/WindowHandle.h"
#include "modules/clients/EmailHelperClients.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "platform/WideText.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace {
// Reads the title through COM, which hands over a BSTR that must be freed here. A failed call
// gives an empty string, the same as a document without a title.
QString DocumentTitle(IHTMLDocument2* document)
{
    BSTR title = nullptr;
    if (FAILED(document->get_title(&title)))
        return QString();
    const QString text = BstrToQString(title);
    SysFreeString(title);
    return text;
}

constexpr LPCWSTR kMainKey = CALVORO_MAIN_KEY;
// The language line that names the default charset. Wherever it is read, iso-8859-1 stands in when
// the line is empty.
constexpr int kLineDefaultCharset = 1319;
constexpr int kLangError = 45;
// The text of the editor's document as the engine renders it.
const QString kDocumentTextScript = QStringLiteral("document.body ? document.body.innerText : ''");

LONG MainInt(LPCWSTR name, LONG fallback)
{
    return ReadRegInt(name, fallback, kMainKey, HKEY_CURRENT_USER);
}

void WriteMainInt(LPCWSTR name, int value)
{
    WriteRegInt(name, value, kMainKey, HKEY_CURRENT_USER);
}

// A language line's text, or the window's own when the language file lacks the line.
QString OrDefault(const QString& text, const QString& fallback)
{
    return text.isEmpty() ? fallback : text;
}

QString ProgramTitle()
{
    return QApplication::applicationDisplayName();
}

// A box whose "don't show again" check is bound to a value of the main key.
int MainKeyBox(const QString& text, const QString& caption, UINT type, const QString& dontShowValue)
{
    MessageBoxRequest request;
    request.text = text;
    request.caption = caption;
    request.type = type;
    request.dontShowText = OrDefault(LangLine(427), QStringLiteral("Don't show me this message again."));
    request.dontShowKey = QString::fromUtf16(kMainKey);
    request.dontShowValue = dontShowValue;
    return DialogService::MessageBox(request);
}

// The last body text any composer backed up, so that several composers do not rewrite an
// unchanged value every two seconds.
QString& LastBackupText()
{
    static QString text;
    return text;
}

// One set shared by all composers of the process, created on first use. Until SetServices fills it
// the entries are at their defaults, which is why OpenSignatureSettings tests openSettings before
// calling it.
CSendEmailDlg::Services& CurrentServices()
{
    static CSendEmailDlg::Services services;
    return services;
}

// The commands that act on the HTML document. OnCommand sends them to RunEditorCommand and drops
// them while no page is loaded. A new editor command needs a row here as well as a case there, or
// it ends in the default branch of OnCommand's own switch.
constexpr int kEditorCommands[][2] = {
    {ComposerCommand::Indent, 0},        {ComposerCommand::Outdent, 0},      {ComposerCommand::RemoveFormat, 0},
    {ComposerCommand::Subscript, 0},     {ComposerCommand::Superscript, 0},  {ComposerCommand::Paragraph, 0},
    {ComposerCommand::LineBreak, 0},     {ComposerCommand::Copy, 0},         {ComposerCommand::Cut, 0},
    {ComposerCommand::Paste, 0},         {ComposerCommand::Undo, 0},         {ComposerCommand::Redo, 0},
    {ComposerCommand::SelectAll, 0},     {ComposerCommand::Find, 0},         {ComposerCommand::ViewSource, 0},
    {ComposerCommand::Print, 0},         {ComposerCommand::Bold, 0},         {ComposerCommand::Italic, 0},
    {ComposerCommand::Underline, 0},     {ComposerCommand::Strike, 0},       {ComposerCommand::JustifyLeft, 0},
    {ComposerCommand::JustifyCenter, 0}, {ComposerCommand::JustifyRight, 0}, {ComposerCommand::OrderedList, 0},
    {ComposerCommand::UnorderedList, 0}, {ComposerCommand::HorizontalLine, 0}, {ComposerCommand::Hyperlink, 0},
    {ComposerCommand::Picture, 0},       {ComposerCommand::BackColour, 0},   {ComposerCommand::TextStyle, 0},
    {ComposerCommand::Background, 0},    {ComposerCommand::PastePlainText, 0}, {ComposerCommand::Emoticon, 0},
    {ComposerCommand::LastEmoticon, 0},
};

bool IsEditorCommand(int id)
{
    for (const auto& command : kEditorCommands)
        if (command[0] == id)
            return true;
    return false;
}
} // namespace

void CSendEmailDlg::SetServices(Services services)
{
    CurrentServices() = std::move(services);
}

// Gives the charset row for plain-text messages. The stored row counts only while it lies inside
// the table, so with 20 rows a stored 19 is used but 20 or the unset value -1 leads to a lookup by
// the default charset's name.
int CSendEmailDlg::DefaultPlainCharsetRow()
{
    const LONG stored = MainInt(u"_Email_encoding", -1);
    if (stored >= 0 && stored < CharsetTable::Rows().size())
        return int(stored);
    return CharsetTable::FindCharsetRow(OrDefault(LangLine(kLineDefaultCharset), QStringLiteral("iso-8859-1")));
}

CSendEmailDlg::CSendEmailDlg(int mode, QWidget* parent, BOOL modeless)
    : CResizableDialog(parent)
    , m_nMode(mode >= NEW_MESSAGE && mode <= REEDIT ? mode : NEW_MESSAGE)
    , m_history(QStringLiteral("History_"), QStringLiteral("Software\\VelmoHarnellSoft\\Calvoro\\SendMail"), 1000)
    , m_bModeless(modeless)
{
    // A window of its own, with its own taskbar button, even with the main window as parent.
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // A modeless composer has no caller waiting for it and deletes itself when it closes. A modal
    // one stays with whoever created it.
    if (modeless)
        setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("275"));
    setWindowTitle(QStringLiteral("$1275 Quick send a message..."));
    EnablePlacement(QStringLiteral("POS_EmailComposer"));
    setAcceptDrops(true);
    // The path belongs to this composer for its whole life: the HTML editor loads its page from
    // it, SwitchToPlain empties the file, and the destructor removes it.
    m_strTempHtmlPath = ComposerTempFile::Reserve();
    // Only a new message gets its picture folder here. For the other modes DistinctInlineCopy
    // creates one when it first needs it and none was set.
    if (m_nMode == NEW_MESSAGE)
        m_strTempFolder = CreateReaderTempFolder();
    const LONG track = MainInt(u"Track_mail_sel", -1);
    // Stored modes from -2 to 1 are taken over; anything else, such as 5, becomes -1.
    m_nTrackMode = track >= -2 && track <= 1 ? int(track) : -1;
    // Emoticons are inserted by file address, so their folder has to be allowed before
    // PrepareBodyForSending will put them into the message.
    m_inlinePictures.AllowFolder(QString::fromUtf16(GetEmoticonsFolder()));
    BuildControls();
    // Only the interval is set here. OnInitDialog starts the timer as one of its last steps, so a
    // half-filled window is not backed up.
    m_backupTimer.setInterval(BACKUP_INTERVAL_MS);
    connect(&m_backupTimer, &QTimer::timeout, this, &CSendEmailDlg::OnBackupTimer);
}

CSendEmailDlg::~CSendEmailDlg()
{
    // The spell checker's memory is released only by a composer that used the checker.
    if (m_bSpellUsed)
        SpellFreeMemory();
    // The child widgets still exist at this point, so DestroyHtmlEditor can reset the mode button
    // and the format bar. The editor also goes before the file it was loaded from.
    DestroyHtmlEditor();
    if (!m_strTempHtmlPath.isEmpty())
        QFile::remove(m_strTempHtmlPath);
    if (!m_strTempFolder.isEmpty())
        CreateReaderTempFolder(m_strTempFolder);
}

QComboBox* CSendEmailDlg::RecipientRow(Row row) const
{
    return m_rows[row];
}

// Lets the template designer edit the editor's live document in place, then carries the outcome
// over to the composer: a changed title becomes the subject, and the pictures that came in may
// travel with the message. In plain-text mode there is no document, so nothing is edited.
void CSendEmailDlg::OnLetterComposer()
{
    ITemplateDesigner* designer = nullptr;
    if (!CreateTemplateDesignerObject(IID_ITemplateDesigner, reinterpret_cast<void**>(&designer)))
        return;
    HtmlPtr<IHTMLDocument2> document;
    if (m_pHtmlEditor && SUCCEEDED(m_pHtmlEditor->GetDocument(document.Out()))) {
        // Pictures a template brings stay beside the composer's own file until it goes.
        const QFileInfo body(m_strTempHtmlPath);
        // The folder is named after the composer's own file: for a body file abc.html it is
        // abc_letter in the same directory, so two open composers do not mix their pictures.
        const QString folder = body.path() + u'/' + body.completeBaseName() + u"_letter"_qs;
        QDir().mkpath(folder);
        const QString subjectBefore = DocumentTitle(document.Get());
        // The pictures and the background are noted before the edit, because afterwards the only
        // way to tell what the designer added is to compare.
        QStringList picturesBefore;
        m_pHtmlEditor->GetImageSources(picturesBefore);
        QString backgroundBefore;
        m_pHtmlEditor->GetBodyBackground(backgroundBefore);
        // The designer wants a window handle as its owner. This wrapper supplies one for the
        // length of the call and answers the messages passed to its handler with 0.
        WindowHandle owner([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
        owner.SetObject(this);
        const HRESULT result = designer->EditTemplate(document.Get(), QStringToBstr(folder), LONG(owner.Handle()));
        const QString subjectAfter = DocumentTitle(document.Get());
        // Compared with S_OK rather than tested with SUCCEEDED, so another success code such as
        // S_FALSE changes neither the subject nor the allowed pictures.
        if (result == S_OK) {
            // The template's pictures were put into this message by its user.
            m_inlinePictures.AllowFolder(folder);
            AllowNewPictures(picturesBefore);
            AllowNewBackground(backgroundBefore);
            // An empty title is ignored, so a template without one does not wipe the subject the
            // user typed.
            if (subjectAfter != subjectBefore && !subjectAfter.isEmpty())
                m_subjectEdit->setText(subjectAfter);
        }
    }
    designer->Release();
    CoUninitialize();
}

QWidget* CSendEmailDlg::BuildButtonRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto button = [&](int id, const QString& text) {
        auto* b = new QPushButton(text, row);
        b->setObjectName(QString::number(id));
        // In a Qt dialog a push button is auto-default unless told otherwise, and Enter in the
        // subject line could then press Send.
        b->setAutoDefault(false);
        layout->addWidget(b);
        return b;
    };
    // The number after the dollar sign is a language line and the rest is the English text, as
    // with 1475, which BuildControls writes this way and DestroyHtmlEditor reads with LangLine.
    m_sendButton = button(ComposerCommand::Send, QStringLiteral("$1276 Send"));
    m_saveButton = button(1107, QStringLiteral("Save"));
    QPushButton* attach = button(ComposerCommand::Attach, QStringLiteral("$889 Attach files"));
    attach->setToolTip(QStringLiteral("$901 Attaches a new file (select file in list box and press \"Del\" key to delete attachment)"));
    m_signatureButton = new QToolButton(row);
    m_signatureButton->setObjectName(QStringLiteral("1359"));
    m_signatureButton->setText(QStringLiteral("$760 Signature"));
    m_signatureButton->setPopupMode(QToolButton::MenuButtonPopup);
    layout->addWidget(m_signatureButton);
    m_trackButton = button(1435, QStringLiteral("$1579 Message tracking"));
    m_letterButton = button(1437, QStringLiteral("$1881 Letter composer"));
    // Tracking needs an HTML body to carry its tag, so the button waits until SwitchToHtml enables
    // it; SwitchToPlain disables it again.
    m_trackButton->setEnabled(false);
    layout->addStretch(1);

    connect(m_sendButton, &QPushButton::clicked, this, [this] { OnCommand(ComposerCommand::Send); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { OnCommand(ComposerCommand::Save); });
    connect(attach, &QPushButton::clicked, this, [this] { OnCommand(ComposerCommand::Attach); });
    connect(m_signatureButton, &QToolButton::clicked, this, &CSendEmailDlg::OnSignatureButton);
    // The menu is given the current mode and returns the new one, which DecideTracking reads when
    // the message is sent.
    connect(m_trackButton, &QPushButton::clicked, this, [this] { m_nTrackMode = ShowTrackingMenu(m_trackButton, m_nTrackMode); });
    connect(m_letterButton, &QPushButton::clicked, this, &CSendEmailDlg::OnLetterComposer);
    return row;
}

// Creates and connects the widgets but loads no accounts, recipients or body; OnInitDialog does
// that later. Several widgets start hidden and are shown by the code that gives them content: the
// attachment list by its own signal, the format bar by CreateHtmlEditor.
void CSendEmailDlg::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    m_menuBar = new QMenuBar(this);
    layout->setMenuBar(m_menuBar);
    QWidget* buttonRow = BuildButtonRow();
    layout->addWidget(buttonRow);
    m_captionStrip = new CGradientStatic(QStringLiteral("$1275 Quick send a message..."), this);
    m_captionStrip->setObjectName(QStringLiteral("1453"));
    layout->addWidget(m_captionStrip);

    auto* grid = new QGridLayout;
    m_fromList = new QComboBox(this);
    m_fromList->setObjectName(QStringLiteral("1218"));
    grid->addWidget(new QLabel(QStringLiteral("$108 From:"), this), 0, 0);
    grid->addWidget(m_fromList, 0, 1, 1, 2);
    // One pair per recipient row in the order To, Cc, Bcc: the object name of the button, then
    // that of the combo box. The order has to match the Row values, which index this table, the
    // captions and the member arrays.
    const int ids[3][2] = {{1134, 1344}, {1116, 1345}, {1117, 1346}};
    const QString captions[3] = {QStringLiteral("$990 To:"), QStringLiteral("$1287 Cc:"), QStringLiteral("$1288 Bcc:")};
    // The Bcc button and field sit in a widget of their own, so a single setVisible hides both,
    // and IsBccRowShown has one widget to ask.
    m_bccRow = new QWidget(this);
    auto* bccLayout = new QHBoxLayout(m_bccRow);
    bccLayout->setContentsMargins(0, 0, 0, 0);
    for (int row = TO_ROW; row <= BCC_ROW; ++row) {
        m_rowButtons[row] = new QPushButton(captions[row], this);
        m_rowButtons[row]->setObjectName(QString::number(ids[row][0]));
        m_rowButtons[row]->setAutoDefault(false);
        m_rows[row] = new CAutoCompleteComboBox(this);
        m_rows[row]->setObjectName(QString::number(ids[row][1]));
        m_rows[row]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(m_rowButtons[row], &QPushButton::clicked, this, [this, row] { OnAddressButton(Row(row)); });
        if (row == BCC_ROW) {
            bccLayout->addWidget(m_rowButtons[row]);
            bccLayout->addWidget(m_rows[row], 1);
            grid->addWidget(m_bccRow, 3, 0, 1, 3);
        } else {
            // Grid row 0 holds the sender, so To (row 0) lands in grid row 1 and Cc in 2. The Bcc
            // widget takes grid row 3 and the subject 4.
            grid->addWidget(m_rowButtons[row], row + 1, 0);
            grid->addWidget(m_rows[row], row + 1, 1);
        }
    }
    auto* tip = new QPushButton(QStringLiteral("?"), this);
    tip->setObjectName(QStringLiteral("1050"));
    tip->setAutoDefault(false);
    tip->setFixedWidth(24);
    grid->addWidget(tip, 1, 2);
    connect(tip, &QPushButton::clicked, this, [this, tip] {
        ShowBalloonTip(ProgramTitle(), OrDefault(LangLine(1731), QStringLiteral("TIP: Separate e-mails with semicolons (;) characters.")),
                       tip->mapToGlobal(tip->rect().center()), 1, 0, 0, QString(), 15000);
    });
    m_subjectEdit = new QLineEdit(this);
    m_subjectEdit->setObjectName(QStringLiteral("8043"));
    grid->addWidget(new QLabel(QStringLiteral("$109 Subject:"), this), 4, 0);
    grid->addWidget(m_subjectEdit, 4, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    m_attachmentLabel = new QLabel(QStringLiteral("$890 Attachments:"), this);
    m_attachmentLabel->setObjectName(QStringLiteral("1224"));
    m_attachmentList = new ComposerAttachmentList(this);
    m_attachmentList->setObjectName(QStringLiteral("1357"));
    m_attachmentList->setFixedHeight(ATTACHMENT_SPACE);
    m_attachmentLabel->hide();
    m_attachmentList->hide();
    layout->addWidget(m_attachmentLabel);
    layout->addWidget(m_attachmentList);
    // The list reports its own changes, so deletions made inside it also reach m_arrAttachments
    // and the visibility of the label.
    connect(m_attachmentList, &ComposerAttachmentList::CountChanged, this, &CSendEmailDlg::OnAttachmentCountChanged);

    auto* formatRow = new QHBoxLayout;
    m_formatBar = new ComposerFormatBar(this);
    m_formatBar->hide();
    connect(m_formatBar, &ComposerFormatBar::Command, this, &CSendEmailDlg::OnCommand);
    m_modeButton = new QPushButton(QStringLiteral("$1475 Switch to rich-text mode"), this);
    m_modeButton->setObjectName(QStringLiteral("1406"));
    m_modeButton->setAutoDefault(false);
    connect(m_modeButton, &QPushButton::clicked, this, &CSendEmailDlg::SwitchHtmlMode);
    m_modeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* spellButton = new QPushButton(QStringLiteral("$1806 Spell Check"), this);
    spellButton->setObjectName(QStringLiteral("1436"));
    spellButton->setAutoDefault(false);
    connect(spellButton, &QPushButton::clicked, this, [this] { OnCommand(ComposerCommand::SpellCheck); });
    formatRow->addWidget(m_formatBar, 1);
    layout->addLayout(formatRow);
    // The editing bar fills its row; beside it these two made the window wider than a
    // 1024-pixel screen, so they close the button row instead.
    auto* buttonLayout = static_cast<QHBoxLayout*>(buttonRow->layout());
    buttonLayout->addWidget(spellButton);
    buttonLayout->addWidget(m_modeButton);

    m_bodyLayout = new QVBoxLayout;
    m_bodyEdit = new QPlainTextEdit(this);
    m_bodyEdit->setObjectName(QStringLiteral("1343"));
    // These wrappers provide window handles for the Qt widgets. The spell checker takes both of
    // them, and the tracking login takes the one of the window.
    m_bodyWindow.SetObject(m_bodyEdit);
    m_window.SetObject(this);
    // This layout holds the plain edit for good and the HTML editor while there is one.
    // CreateHtmlEditor hides the edit and DestroyHtmlEditor shows it again, so the two share one
    // place.
    m_bodyLayout->addWidget(m_bodyEdit);
    layout->addLayout(m_bodyLayout, 1);

    m_signatureMenu = new QMenu(this);
    m_signatureButton->setMenu(m_signatureMenu);

    // Escape is routed through OnCancel, so it asks about unsaved changes exactly as the Close
    // command does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { OnCancel(); });
    resize(880, 600);
}

// Fills the window, and the order matters. Signatures are loaded before the menus that list them,
// accounts before the account's signature is looked up, and the mailto text is taken apart before
// its fields are shown. The starting body and its signature come before the backup timer.
void CSendEmailDlg::OnInitDialog()
{
    CBusyCursor busy(this);
    if (MainInt(u"UseWAB", 1) != 0) {
        QStringList contacts;
        m_addressBook.GetAllContacts(contacts);
        if (!contacts.isEmpty()) {
            // One completer, owned by the window, serves the three recipient rows. It is built
            // only when the address book is in use and has contacts.
            auto* completer = new RecipientCompleter(contacts, this);
            for (CAutoCompleteComboBox* row : m_rows)
                row->lineEdit()->setCompleter(completer);
        }
    }
    m_captionStrip->SetText(windowTitle());
    ReloadSignatures();
    AskToBecomeDefaultSender();
    m_nPlainCharset = DefaultPlainCharsetRow();
    m_bKeepCopy = MainInt(u"_Email_SEND_keep_cop", 1) != 0;

    FillFromList();
    // The remembered addresses are filled in first, so the message's own recipients, set below,
    // have the last word on what the fields show.
    for (CAutoCompleteComboBox* row : m_rows)
        m_history.FillCombo(row);
    // Must run before the fields are set, because it replaces all five of the members shown there.
    ApplyMailtoText();
    m_rows[TO_ROW]->setEditText(m_strTo);
    m_rows[CC_ROW]->setEditText(m_strCc);
    m_rows[BCC_ROW]->setEditText(m_strBcc);
    m_subjectEdit->setText(m_strSubject);
    // A message without a body takes over the crash backup if that is longer than 10 characters:
    // 10 are ignored, 11 are restored. CloseWindow empties the stored value, so text found here
    // comes from a composer that has not closed that way.
    if (m_strBody.isEmpty()) {
        const QString backup = GetRegString(u"EMAIL_BACKUP_CACHE", kMainKey, HKEY_CURRENT_USER);
        if (backup.size() > 10)
            m_strBody = backup;
    }
    m_bodyEdit->setPlainText(m_strBody);
    for (const QString& path : std::as_const(m_arrAttachments))
        m_attachmentList->AddAttachment(path);
    m_arrAttachments = m_attachmentList->Paths();
    // Pictures kept in the composer's own folder may be sent inside the message.
    if (!m_strTempFolder.isEmpty())
        m_inlinePictures.AllowFolder(m_strTempFolder);

    // The menus are built once on either path, since SwitchToHtml ends by building them itself.
    if (MainInt(u"SEND_MAIL_IN_PLAIN_TEXT", 0) != 0)
        BuildMenus();
    else
        SwitchToHtml();

    // With both settings at their default of 1, a new message gets the account's signature, while
    // the other modes do not. Setting the second value to 0 adds it to those as well.
    if (MainInt(u"_Setup_email_signatures_add_to_all_outgoing", 1) != 0
        && !(m_nMode != NEW_MESSAGE && MainInt(u"_Setup_email_signatures_skip_repiles", 1) != 0)) {
        const int signature = FindAccountSignature();
        if (signature >= 0) {
            if (IsHtmlMode()) {
                // The page is still loading at this point, so only the index is kept;
                // OnEditorLoaded inserts the signature and resets the index to -1.
                m_nPendingSignature = signature;
            } else {
                // The signature goes to the end and the caret back to the top, so that typing
                // starts above the text already there.
                m_bodyEdit->moveCursor(QTextCursor::End);
                InsertSignature(signature, FALSE);
                m_bodyEdit->moveCursor(QTextCursor::Start);
            }
        }
    }
    // The focus goes to the first thing left to fill in: the To field when it is empty, otherwise
    // the body in whichever mode is active.
    if (m_rows[TO_ROW]->currentText().isEmpty())
        m_rows[TO_ROW]->setFocus();
    else if (IsHtmlMode())
        m_pHtmlEditor->setFocus();
    else
        m_bodyEdit->setFocus();
    // A message that arrives with Bcc addresses shows the row even when the setting hides it, so
    // no recipient stays out of sight.
    m_bccRow->setVisible(MainInt(u"Email_show_BCC", 0) != 0 || !m_rows[BCC_ROW]->currentText().isEmpty());
    UpdateMenuChecks();
    EnableAddressBookButtons(MainInt(u"UseWAB", 1) != 0);
    // Noted after the signature went in, so closing an untouched message asks nothing. In HTML
    // mode the page is not there yet, and OnEditorLoaded takes the starting text instead.
    if (!IsHtmlMode())
        m_strOriginalBody = m_bodyEdit->toPlainText();
    ResolveOnce();
    m_backupTimer.start();
    raise();
    activateWindow();
}

// m_strTo can carry a whole mailto text instead of addresses. In that case the parsed values
// overwrite the five message fields, also with empty ones where the text leaves a part out.
void CSendEmailDlg::ApplyMailtoText()
{
    if (!IsMailtoText(m_strTo))
        return;
    const MailtoFields fields = ParseMailtoText(m_strTo);
    m_strTo = fields.to;
    m_strCc = fields.cc;
    m_strBcc = fields.bcc;
    m_strSubject = fields.subject;
    m_strBody = fields.body;
    // A recipient found in the text becomes the window title and the caption; otherwise both keep
    // what they had.
    if (!m_strTo.isEmpty()) {
        setWindowTitle(m_strTo);
        m_captionStrip->SetText(m_strTo);
    }
}

void CSendEmailDlg::AskToBecomeDefaultSender()
{
    // The stored setting is tested first, so the system is not asked for its mail handler once the
    // user has declined the question.
    if (MainInt(u"_Setup_Email_dont_check_for_cv_def_sender", 0) != 0 || IsDefaultMailtoHandler())
        return;
    const QString text = OrDefault(LangLine(1268), QStringLiteral("Calvoro is not a default e-mail sender application in your "
                                                                   "system.\nWould you like to set Calvoro to be a default "
                                                                   "e-mail sender application?"));
    // The box's check is bound to the same value that is tested above, so ticking it ends the
    // question for later composers too.
    if (MainKeyBox(text, OrDefault(LangLine(403), QStringLiteral("QUESTION")), MB_YESNO | MB_ICONQUESTION,
                   QStringLiteral("_Setup_Email_dont_check_for_cv_def_sender")) == IDYES)
        SetDefaultMailtoHandler(TRUE);
}

// The position in this list is the account's index in the account list; CheckAccount,
// FindAccountSignature and BuildSenderAndCharset rely on it. Sorting or filtering the entries
// would make them pick a different account.
void CSendEmailDlg::FillFromList()
{
    m_fromList->clear();
    for (const EmailAccountSettings& account : TheAccountList().Copy())
        m_fromList->addItem(QStringLiteral("%1  (%2)").arg(account.sEmail, account.sSMTPserver));
    // With two accounts, m_nAccount 1 selects the second, while -1 or 2 falls back to the first.
    if (m_fromList->count() > 0)
        m_fromList->setCurrentIndex(m_nAccount >= 0 && m_nAccount < m_fromList->count() ? m_nAccount : 0);
}

void CSendEmailDlg::ResolveOnce()
{
    // Rewrites the rows' names as the address book knows them; the lists are not needed.
    QStringList to, cc, bcc, all;
    ResolveRecipients(to, cc, bcc, all, TRUE, FALSE);
}

// Has the address book resolve the three rows one after another. Each row fills its own list, and
// the list named all is handed on through the rows to collect them together. It stops at the first
// row that is refused, so on FALSE the lists may be partly filled and callers give up.
BOOL CSendEmailDlg::ResolveRecipients(QStringList& to, QStringList& cc, QStringList& bcc, QStringList& all,
                                      BOOL noWindow, BOOL expandGroups)
{
    QStringList* lists[3] = {&to, &cc, &bcc};
    for (int row = TO_ROW; row <= BCC_ROW; ++row) {
        // A blank row is no error; it is skipped and its list is left alone.
        if (m_rows[row]->currentText().trimmed().isEmpty())
            continue;
        // The address book works on an edit control through a window handle, so the row's line
        // edit gets a wrapper that lives for one pass of the loop.
        CEditWindowHandle edit(m_rows[row]->lineEdit());
        if (!m_addressBook.ResolveNames(noWindow ? -1 : 0, edit.Handle(), *lists[row], all, row, expandGroups))
            return FALSE;
    }
    return TRUE;
}

// Resolves what is already typed and hands it to the address book window, then writes the chosen
// lists back to the rows. When either step is refused, the code below that sets the rows is not
// reached.
void CSendEmailDlg::OnAddressButton(Row row)
{
    QStringList lists[3], all;
    if (!ResolveRecipients(lists[0], lists[1], lists[2], all, FALSE, FALSE))
        return;
    if (!m_addressBook.DisplayAddressBook(0, lists[0], lists[1], lists[2], 3, row))
        return;
    // Two addresses a@x and b@x become "a@x; b@x", the semicolon form that the tip beside the To
    // row asks for.
    for (int r = TO_ROW; r <= BCC_ROW; ++r)
        m_rows[r]->setEditText(lists[r].join(QStringLiteral("; ")));
    // A Bcc address picked in the address book brings the row into view; an empty list does not
    // hide a row that is already open.
    if (!lists[BCC_ROW].isEmpty())
        ShowBccRow(true);
}

void CSendEmailDlg::EnableAddressBookButtons(bool on)
{
    for (QPushButton* button : m_rowButtons)
        button->setEnabled(on);
}

// isHidden reports the state set on the row itself. isVisible would also be false while the window
// is not on the screen yet, which would spoil the menu check during start-up.
bool CSendEmailDlg::IsBccRowShown() const
{
    return !m_bccRow->isHidden();
}

void CSendEmailDlg::ShowBccRow(bool show)
{
    // The layout moves everything below the rows; the body keeps its bottom edge.
    m_bccRow->setVisible(show);
    // Hiding the row empties it, so a message cannot go to Bcc addresses the user no longer sees.
    if (!show)
        m_rows[BCC_ROW]->setEditText(QString());
    // The choice is stored as well, and OnInitDialog of the next composer reads it.
    WriteMainInt(u"Email_show_BCC", show ? 1 : 0);
    UpdateMenuChecks();
}

void CSendEmailDlg::AddAttachment(const QString& path)
{
    m_attachmentList->AddAttachment(path);
    // The member mirrors the list widget and is what saving and sending read, so it is copied back
    // after each addition.
    m_arrAttachments = m_attachmentList->Paths();
}

void CSendEmailDlg::OnAttachFiles()
{
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QString(), QString(), QStringLiteral("%1 (*)").arg(OrDefault(LangLine(528), QStringLiteral("All files"))));
    // A cancelled dialog returns an empty list, and the loop then does nothing.
    for (const QString& file : files)
        AddAttachment(file);
}

void CSendEmailDlg::OnAttachmentCountChanged(int count)
{
    // The list takes its space from the body while there is something in it.
    m_arrAttachments = m_attachmentList->Paths();
    m_attachmentList->setVisible(count > 0);
    m_attachmentLabel->setVisible(count > 0);
}

// Without accepting the drag here Qt would not deliver the drop. Drags that carry no addresses,
// such as selected text, are left alone.
void CSendEmailDlg::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CSendEmailDlg::dropEvent(QDropEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls()) {
        const QFileInfo file(url.toLocalFile());
        // Only existing, readable local files are attached. A dropped folder or web link is passed
        // over in silence, while the other files of the same drop still go in.
        if (url.isLocalFile() && file.isFile() && file.isReadable())
            AddAttachment(file.absoluteFilePath());
    }
    event->acceptProposedAction();
}

// Signatures --------------------------------------------------------------------------

void CSendEmailDlg::ReloadSignatures()
{
    // Reads the signatures again and rebuilds their menu. The menu bar shows the same actions in
    // its Insert menu, so a caller that runs this after the menus were built has to call
    // BuildMenus too, as OpenSignatureSettings does.
    m_arrSignatures.clear();
    LoadEmailSignatures(m_arrSignatures);
    m_signatureMenu->clear();
    // Stops at the last id reserved for signatures; an id beyond that would not be recognised as a
    // signature by OnCommand.
    for (size_t i = 0; i < m_arrSignatures.size() && ComposerCommand::SignatureFirst + int(i) <= ComposerCommand::SignatureLast; ++i) {
        const QString text = i < 9 ? QStringLiteral("%1  \tCtrl+F%2").arg(m_arrSignatures[i]->name).arg(i + 1)
                                   : m_arrSignatures[i]->name;
        // The id carries the index: OnCommand subtracts SignatureFirst again and passes the rest
        // to InsertSignature, so the menu order must stay that of m_arrSignatures.
        const int id = ComposerCommand::SignatureFirst + int(i);
        QAction* action = m_signatureMenu->addAction(text);
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        // The first nine signatures get Ctrl+F1 to Ctrl+F9; index 8 gives Key_F1 + 8, which is F9.
        if (i < 9)
            action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_F1 + int(i))));
    }
    m_signatureMenu->addSeparator();
    QAction* setup = m_signatureMenu->addAction(OrDefault(LangLine(86), QStringLiteral("Configuration")));
    setup->setData(ComposerCommand::SignatureSetup);
    connect(setup, &QAction::triggered, this, [this] { OnCommand(ComposerCommand::SignatureSetup); });
    // The shortcuts work in the whole window, not only while the menu is open.
    for (QAction* action : m_signatureMenu->actions())
        if (!action->shortcut().isEmpty())
            addAction(action);
}

// Finds the signature that the selected account names, by exact name. It gives -1 when no account
// is selected, when the account names none, or when no loaded signature bears that name, for
// instance after a rename.
int CSendEmailDlg::FindAccountSignature() const
{
    EmailAccountSettings account;
    const int selected = m_fromList->currentIndex();
    if (selected < 0 || !TheAccountList().GetAccount(selected, account) || account.Signature_Name.isEmpty())
        return -1;
    for (size_t i = 0; i < m_arrSignatures.size(); ++i)
        if (m_arrSignatures[i]->name == account.Signature_Name)
            return int(i);
    return -1;
}

// The button inserts the account's own signature at once and opens the menu only when there is
// none to insert.
void CSendEmailDlg::OnSignatureButton()
{
    const int signature = FindAccountSignature();
    if (signature >= 0)
        InsertSignature(signature, FALSE);
    else
        ShowSignatureMenu();
}

void CSendEmailDlg::ShowSignatureMenu()
{
    m_signatureMenu->popup(m_signatureButton->mapToGlobal(QPoint(0, m_signatureButton->height())));
}

void CSendEmailDlg::OpenSignatureSettings()
{
    if (CurrentServices().openSettings)
        CurrentServices().openSettings(10, this);
    // The settings may have changed the signatures, so they are read again. The menus follow,
    // because the Insert menu shows the signature menu's actions.
    ReloadSignatures();
    BuildMenus();
}

bool CSendEmailDlg::ConfirmRtfSignature()
{
    const QString text = QStringLiteral(
        "Warning!\nThis account has RTF signature attached. Unfortunately Calvoro no longer supports RTF signature "
        "format. It's recomended to create a new signature in much more reliable HTML format.\n\nWould you like to "
        "open a signature configuration dialog?");
    return DialogService::MessageBox(text, ProgramTitle(), MB_YESNO | MB_ICONWARNING) == IDYES;
}

// Puts a signature into the body in the form the current mode needs: a plain one is converted for
// the HTML editor, an HTML one is stripped for the plain edit. caretBack is passed on in HTML mode
// only; the plain edit always leaves the caret in front of the signature.
void CSendEmailDlg::InsertSignature(int index, BOOL caretBack)
{
    // Menu ids cover a fixed range, so a command can name an index past the loaded signatures; it
    // is ignored.
    if (index < 0 || index >= int(m_arrSignatures.size()))
        return;
    const EmailSignature& signature = *m_arrSignatures[size_t(index)];
    QString text = signature.GetText(TRUE);
    // An RTF signature is not inserted in either mode. The user is offered the signature settings
    // instead, and nothing is put in afterwards even if a new signature was made there.
    if (EmailSignature::IsRtf(text)) {
        if (ConfirmRtfSignature())
            OpenSignatureSettings();
        return;
    }
    const int kind = signature.GetKind();
    if (IsHtmlMode()) {
        const QString html = kind == EmailSignature::KIND_PLAIN ? ConvertPlainTextToHtml(text) : text;
        m_pHtmlEditor->PasteHtml(QStringLiteral("<BR>") + html + QStringLiteral("<BR>"), caretBack);
        return;
    }
    if (kind == EmailSignature::KIND_HTML) {
        // Stripping the tags would leave the words of the title element standing in the mail, so
        // the whole element is cut out first.
        const qsizetype title = text.indexOf(QStringLiteral("<title>"), 0, Qt::CaseInsensitive);
        const qsizetype titleEnd = text.indexOf(QStringLiteral("</title>"), 0, Qt::CaseInsensitive);
        // The 8 is the length of the closing title tag. For a title element holding "Ann" at the
        // very start, title is 0 and titleEnd is 10, so 18 characters go.
        if (title >= 0 && titleEnd > title)
            text.remove(title, titleEnd + 8 - title);
        text = StripHtmlTags(text, FALSE);
    }
    QTextCursor cursor = m_bodyEdit->textCursor();
    // Setting the position to the start of the selection collapses it, so selected text is kept
    // and the signature goes in before it.
    const int start = cursor.selectionStart();
    cursor.setPosition(start);
    cursor.insertText(QStringLiteral("\n") + text);
    cursor.setPosition(start);
    m_bodyEdit->setTextCursor(cursor);
}

// HTML and plain text -------------------------------------------------------------------

void CSendEmailDlg::SwitchHtmlMode()
{
    // Both directions also store the new mode, so the next composer opens in the mode last
    // switched to.
    if (IsHtmlMode())
        SwitchToPlain();
    else
        SwitchToHtml();
}

void CSendEmailDlg::SwitchToHtml()
{
    m_trackButton->setEnabled(true);
    // A file that already has content is loaded as it stands, and the plain edit is not consulted.
    // An empty file, which is also what SwitchToPlain leaves behind, gets the converted plain
    // text.
    if (!ComposerTempFile::HasContent(m_strTempHtmlPath)) {
        // The conversion breaks lines at CR LF, the edit's lines end with LF alone.
        const QString html = ConvertPlainTextToHtml(m_bodyEdit->toPlainText().replace(u'\n', QStringLiteral("\r\n")));
        // An empty conversion is written as a single non-breaking space, so the page does not
        // start out with an empty body.
        WriteTextAsHtmlFile(m_strTempHtmlPath, html.isEmpty() ? QStringLiteral("&nbsp;") : html);
    }
    // The editor comes first, because BuildMenus asks IsHtmlMode which menus and items to offer.
    CreateHtmlEditor();
    BuildMenus();
    WriteMainInt(u"SEND_MAIL_IN_PLAIN_TEXT", 0);
}

// Replaces the HTML editor by the plain edit with the document's text. It returns false, with
// nothing changed, only when the user answers the warning with No.
bool CSendEmailDlg::SwitchToPlain()
{
    // The document's own text: every character is kept, where stripping the markup through
    // the 8-bit code page would lose those the page lacks.
    QVariant documentText;
    m_pHtmlEditor->RunScript(kDocumentTextScript, &documentText);
    const QString text = documentText.toString().trimmed();
    // Up to four characters are switched without a question: "Hi" passes at once, "Hello" brings
    // the warning about lost formatting.
    if (text.size() > 4) {
        const QString warning = OrDefault(LangLine(1476), QStringLiteral("Switching to plain-text will discard all text formating.\nThis "
                                                         "operation can't be un-done.\n\nAlso in plain-text mode it's not "
                                                         "possible to use message tracking feature.\n\nAre you sure to switch "
                                                         "to plain-text mode ?"));
        if (MainKeyBox(warning, OrDefault(LangLine(46), QStringLiteral("WARNING!")), MB_YESNO | MB_ICONWARNING,
                       QStringLiteral("_Setup_Email_dont_warn_html_plain_mode_switch")) == IDNO)
            return false;
    }
    // The file is emptied rather than deleted: its name stays this composer's.
    QFile(m_strTempHtmlPath).resize(0);
    // The tracking mode itself is kept; DecideTracking ignores it for plain text.
    m_trackButton->setEnabled(false);
    m_bodyEdit->setPlainText(text);
    DestroyHtmlEditor();
    BuildMenus();
    WriteMainInt(u"SEND_MAIL_IN_PLAIN_TEXT", 1);
    // The formatting is gone, so the old starting text no longer fits. With an empty one in its
    // place, closing asks about saving unless the body is empty too.
    m_strOriginalBody.clear();
    return true;
}

// Puts the editor in the place of the plain edit and starts loading the page. It returns before
// the page is there; until OnEditorLoaded sets m_editorReady, editor commands are dropped and the
// backup is skipped.
void CSendEmailDlg::CreateHtmlEditor()
{
    m_editorReady = false;
    m_pHtmlEditor = new CHtmlEditCtrl2(this);
    m_pHtmlEditor->setObjectName(QStringLiteral("991"));
    // Files dropped on the body are left to the window, whose dropEvent turns them into
    // attachments.
    m_pHtmlEditor->SetRegisterAsDropTarget(FALSE);
    m_pHtmlEditor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pHtmlEditor, &QWidget::customContextMenuRequested, this, &CSendEmailDlg::ShowEditorContextMenu);
    // Connected before Navigate is called, so the end of the loading cannot be missed.
    connect(m_pHtmlEditor, &CWebBrowser2::DocumentComplete, this, &CSendEmailDlg::OnEditorLoaded);
    m_bodyLayout->addWidget(m_pHtmlEditor);
    m_bodyEdit->hide();
    m_formatBar->SetEditor(m_pHtmlEditor);
    m_formatBar->show();
    m_modeButton->setText(OrDefault(LangLine(1474), QStringLiteral("Switch to plain-text mode")));
    m_pHtmlEditor->Navigate(m_strTempHtmlPath);
}

// Does nothing without an editor, so the destructor may call it in either mode.
void CSendEmailDlg::DestroyHtmlEditor()
{
    if (!m_pHtmlEditor)
        return;
    m_modeButton->setText(OrDefault(LangLine(1475), QStringLiteral("Switch to rich-text mode")));
    // The format bar is detached first, since it would otherwise keep pointing at the deleted
    // editor.
    m_formatBar->SetEditor(nullptr);
    m_formatBar->hide();
    delete m_pHtmlEditor;
    m_pHtmlEditor = nullptr;
    m_editorReady = false;
    m_bodyEdit->show();
    // The collected pictures belong to the HTML body and must not go out with a plain-text
    // message.
    m_arrInlineFiles.clear();
}

void CSendEmailDlg::OnEditorLoaded(bool ok)
{
    // The first successful load counts. A later DocumentComplete is ignored, so the signature is
    // not inserted a second time and the starting text is not replaced.
    if (!m_pHtmlEditor || m_editorReady)
        return;
    if (!ok)
        return;
    QString charset;
    m_pHtmlEditor->GetDocumentCharset(charset);
    m_nHtmlCharset = CharsetTable::FindCharsetRow(charset);
    // A document whose charset is not in the table is switched to the default one. If that is
    // refused, m_nHtmlCharset stays negative.
    if (m_nHtmlCharset < 0 && SUCCEEDED(m_pHtmlEditor->SetDocumentCharset(OrDefault(LangLine(kLineDefaultCharset), u"iso-8859-1"_qs))))
        m_nHtmlCharset = CharsetTable::FindCharsetRow(OrDefault(LangLine(kLineDefaultCharset), u"iso-8859-1"_qs));
    m_pHtmlEditor->SetDesignMode(TRUE);
    // The signature that OnInitDialog could not insert while the page was loading goes in now, and
    // resetting the index marks it as done.
    if (m_nPendingSignature >= 0) {
        m_pHtmlEditor->MoveCaret(1, 0);
        InsertSignature(m_nPendingSignature, TRUE);
        m_nPendingSignature = -1;
    }
    m_pHtmlEditor->GetDocumentHTML(m_strOriginalBody, TRUE);
    // Set only after the preparation above; from here on editor commands, the spell check and the
    // backup use the document.
    m_editorReady = true;
    UpdateMenuChecks();
    m_formatBar->RefreshFromSelection();
    emit EditorReady();
}

QString CSendEmailDlg::CurrentBody()
{
    if (!IsHtmlMode())
        return m_bodyEdit->toPlainText();
    QString html;
    m_pHtmlEditor->GetDocumentHTML(html, FALSE);
    return html;
}

// Menus ---------------------------------------------------------------------------------

void CSendEmailDlg::BuildMenus()
{
    using namespace ComposerCommand;
    // Builds the menu bar anew, since the two modes offer different items. Items are created
    // through add, which ties the action to OnCommand by its id and records it in m_menuActions
    // for the check marks and the context menu.
    m_menuBar->clear();
    m_menuActions.clear();
    const bool html = IsHtmlMode();
    auto add = [this](QMenu* menu, int id, const QString& text, const QKeySequence& key = {}) {
        QAction* action = menu->addAction(text);
        action->setData(id);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        // Some ids are added twice, such as NewMessage under File and under Message. The map keeps
        // the later action, which does no harm for these because they carry no check mark.
        m_menuActions.insert(id, action);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        return action;
    };
    // Items of a menu in order; id 0 is a separator.
    auto addItems = [&](QMenu* menu, std::initializer_list<std::pair<int, QString>> items) {
        for (const auto& [id, text] : items) {
            if (id == 0)
                menu->addSeparator();
            else
                add(menu, id, text);
        }
    };
    QMenu* file = m_menuBar->addMenu(QStringLiteral("$1680 File"));
    addItems(file, {{NewMessage, u"$1352 New message"_qs}});
    add(file, AddressBook, QStringLiteral("$1723 Personal address book"), QKeySequence(Qt::Key_F5));
    file->addSeparator();
    add(file, Send, QStringLiteral("$1276 Send"));
    add(file, Save, QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addSeparator();
    if (html)
        add(file, Print, QStringLiteral("$283 Print"));
    add(file, Close, QStringLiteral("$52 Close"));
    if (html) {
        QMenu* edit = m_menuBar->addMenu(QStringLiteral("$1681 Edit"));
        addItems(edit, {{Undo, u"Undo"_qs}, {Redo, u"Redo"_qs}, {0, {}}, {Cut, u"Cut"_qs}, {Copy, u"Copy"_qs},
                        {Paste, u"Paste"_qs}});
        add(edit, PastePlainText, QStringLiteral("$1496 Paste plain text data"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
        addItems(edit, {{0, {}}, {SelectAll, u"Select All"_qs}, {0, {}}, {Find, u"Find"_qs},
                        {ViewSource, u"$1491 Show HTML source"_qs}});
        QMenu* format = m_menuBar->addMenu(QStringLiteral("$1684 Text format"));
        addItems(format, {{Italic, u"Italic"_qs}, {Bold, u"Bold"_qs}, {Underline, u"$1498 Underline"_qs},
                          {Strike, u"$1499 Strike"_qs}, {0, {}}, {Indent, u"$1493 Indent"_qs},
                          {Outdent, u"$1494 Outdent"_qs}, {RemoveFormat, u"$255 Remove formatting"_qs},
                          {Subscript, u"$256 Subscript"_qs}, {Superscript, u"$257 Superscript"_qs}, {0, {}},
                          {Paragraph, u"$258 Insert paragraph"_qs}});
        add(format, LineBreak, QStringLiteral("$259 Insert line break"), QKeySequence(Qt::SHIFT | Qt::Key_Return));
    }
    QMenu* insert = m_menuBar->addMenu(QStringLiteral("$1683 Insert"));
    add(insert, Attach, QStringLiteral("$889 File attachment"), QKeySequence(Qt::Key_F4));
    QMenu* signatures = insert->addMenu(QStringLiteral("$760 Signature"));
    // These are the signature menu's own actions, not copies, so their shortcuts and commands work
    // the same from here.
    signatures->addActions(m_signatureMenu->actions());
    if (html) {
        insert->addSeparator();
        add(insert, Picture, QStringLiteral("$1484 Picture"));
        add(insert, Emoticon, QStringLiteral("$1495 Emoticon"), QKeySequence(Qt::Key_F2));
        add(insert, LastEmoticon, QStringLiteral("$1692 Last emoticon"), QKeySequence(Qt::Key_F3));
        add(insert, Hyperlink, QStringLiteral("$1497 Hyperlink"), QKeySequence(Qt::CTRL | Qt::Key_K));
        addItems(insert, {{HorizontalLine, u"$1501 Horizontal line"_qs}, {Background, u"$1502 Set / remove background image"_qs}});
    }
    QMenu* message = m_menuBar->addMenu(QStringLiteral("$1682 Message"));
    add(message, NewMessage, QStringLiteral("$1352 New message"));
    message->addSeparator();
    QMenu* priority = message->addMenu(QStringLiteral("$1687 Set priority"));
    // The action group makes the three priorities exclude one another.
    auto* priorities = new QActionGroup(priority);
    for (const auto& [id, text] : {std::pair{PriorityLow, u"$1688 Low"_qs}, std::pair{PriorityNormal, u"$1689 Normal"_qs},
                                   std::pair{PriorityHigh, u"$1690 High"_qs}}) {
        QAction* action = add(priority, id, text);
        action->setCheckable(true);
        priorities->addAction(action);
    }
    message->addSeparator();
    add(message, ShowBcc, QStringLiteral("$1691 Show BCC:"))->setCheckable(true);
    add(message, SwitchMode, html ? OrDefault(LangLine(1474), u"Switch to plain-text mode"_qs) : OrDefault(LangLine(1475), u"Switch to rich-text mode"_qs));
    add(message, AddressBook, QStringLiteral("$1723 Personal address book"));
    add(message, SpellCheck, QStringLiteral("$1806 Spell check"), QKeySequence(Qt::Key_F7));
    message->addSeparator();
    QMenu* encoding = message->addMenu(QStringLiteral("$1513 Encoding"));
    auto* encodings = new QActionGroup(encoding);
    // Row r gets the id EncodingFirst + r, which OnCommand turns back into the row. The loop ends
    // at the reserved range even if the table were longer.
    for (int row = 0; row < CharsetTable::Rows().size() && EncodingFirst + row <= EncodingLast; ++row) {
        // In a menu text a tab starts the shortcut column, so the tabs of the table are turned
        // into spaces.
        QAction* action = add(encoding, EncodingFirst + row, QString(CharsetTable::Rows().at(row)).replace(u'\t', u' '));
        action->setCheckable(true);
        encodings->addAction(action);
    }
    QMenu* configuration = m_menuBar->addMenu(QStringLiteral("$86 Configuration"));
    add(configuration, KeepCopy, QStringLiteral("$1370 Keep a copy of sent messages in \"Sent Items\" folder"))->setCheckable(true);
    QAction* defaultSender =
        add(configuration, DefaultSender, QStringLiteral("$1269 Use Calvoro as a default e-mail sender application in your system."));
    defaultSender->setCheckable(true);
    // Asked once per menu: the desktop's answer comes from another program.
    defaultSender->setChecked(IsDefaultMailtoHandler());
    configuration->addSeparator();
    add(configuration, UseAddressBook, QStringLiteral("$1734 Integrate with Windows Address Book - recommended"))->setCheckable(true);
    QMenu* after = configuration->addMenu(QStringLiteral("$549 After sending"));
    auto* afterGroup = new QActionGroup(after);
    for (const auto& [id, text] : {std::pair{AfterSendAsk, u"$550 Ask to add new recipients to the address book"_qs},
                                   std::pair{AfterSendAddAll, u"$551 Add new recipients to the address book"_qs},
                                   std::pair{AfterSendNothing, u"$552 Do nothing"_qs}}) {
        QAction* action = add(after, id, text);
        action->setCheckable(true);
        afterGroup->addAction(action);
    }
    // Translated in one pass once the texts are in place; an item added after this call would keep
    // its raw "$number" caption.
    GetAppLang().TranslateMenu(m_menuBar, TRUE);
    UpdateMenuChecks();
}

void CSendEmailDlg::UpdateMenuChecks()
{
    using namespace ComposerCommand;
    // An id with no action in the current menus yields a null pointer and is passed over.
    // setChecked does not emit triggered, so updating a mark does not run the command again.
    auto check = [this](int id, bool on) {
        if (QAction* action = m_menuActions.value(id))
            action->setChecked(on);
    };
    check(ShowBcc, IsBccRowShown());
    check(PriorityLow, m_nPriority == -1);
    check(PriorityNormal, m_nPriority == 0);
    check(PriorityHigh, m_nPriority == 1);
    // The two modes keep their charset rows apart, and the menu shows the one in force now.
    const int encoding = IsHtmlMode() ? m_nHtmlCharset : m_nPlainCharset;
    for (int row = 0; row < CharsetTable::Rows().size(); ++row)
        check(EncodingFirst + row, row == encoding);
    check(KeepCopy, m_bKeepCopy != FALSE);
    check(UseAddressBook, MainInt(u"UseWAB", 1) != 0);
    // The stored value is 0 to ask, 1 to add and 2 to do nothing, in step with what OnCommand
    // writes.
    const DWORD afterSend = ReadRegDword(u"AFTER_SEND_AB", 0, kMainKey, HKEY_CURRENT_USER);
    check(AfterSendAsk, afterSend == 0);
    check(AfterSendAddAll, afterSend == 1);
    check(AfterSendNothing, afterSend == 2);
}

// Builds the menu for one use, taking its texts from the menu bar so that they are already
// translated. The entries carry only their id and are not connected to anything; the chosen one is
// passed to OnCommand after the menu closes.
void CSendEmailDlg::ShowEditorContextMenu(const QPoint& at)
{
    using namespace ComposerCommand;
    QMenu menu(this);
    for (const int id : {Undo, Redo, 0, Cut, Copy, Paste, PastePlainText, 0, SelectAll, 0, Picture, Emoticon,
                         LastEmoticon, Hyperlink, HorizontalLine, Background}) {
        if (id == 0)
            menu.addSeparator();
        else if (QAction* action = m_menuActions.value(id))
            menu.addAction(action->text())->setData(id);
    }
    // exec returns null when the menu is dismissed without a choice.
    if (QAction* chosen = menu.exec(m_pHtmlEditor->mapToGlobal(at)))
        OnCommand(chosen->data().toInt());
}

// Commands ------------------------------------------------------------------------------

void CSendEmailDlg::OnCommand(int id)
{
    using namespace ComposerCommand;
    // Editor commands come first and end here even when they cannot run, so a shortcut pressed
    // while the page is loading has no effect.
    if (IsEditorCommand(id)) {
        if (m_pHtmlEditor && m_editorReady)
            RunEditorCommand(id);
        return;
    }
    // The two id ranges are turned into table positions before the switch, which handles the
    // single ids.
    if (id >= EncodingFirst && id <= EncodingLast) {
        OnEncoding(id - EncodingFirst);
        return;
    }
    if (id >= SignatureFirst && id <= SignatureLast) {
        InsertSignature(id - SignatureFirst, FALSE);
        return;
    }
    switch (id) {
    case Send: OnOK(); break;
    case Close: OnCancel(); break;
    case Save: SaveDraft(); break;
    case Attach: OnAttachFiles(); break;
    case SwitchMode: SwitchHtmlMode(); break;
    case ShowBcc: ShowBccRow(!IsBccRowShown()); break;
    case AddressBook: OnAddressButton(TO_ROW); break;
    case SpellCheck: OnSpellCheck(); break;
    case SignatureMenu: ShowSignatureMenu(); break;
    case SignatureSetup: OpenSignatureSettings(); break;
    case PriorityLow: m_nPriority = -1; break;
    case PriorityNormal: m_nPriority = 0; break;
    case PriorityHigh: m_nPriority = 1; break;
    case KeepCopy:
        m_bKeepCopy = !m_bKeepCopy;
        WriteMainInt(u"_Email_SEND_keep_cop", m_bKeepCopy ? 1 : 0);
        break;
    case UseAddressBook: {
        // The new state is the opposite of the stored value, not of the menu mark, because another
        // composer may have changed it meanwhile. Switching off, from 1 to 0, also empties the
        // recipient rows and disables their buttons.
        const bool on = MainInt(u"UseWAB", 1) == 0;
        WriteMainInt(u"UseWAB", on ? 1 : 0);
        if (!on)
            for (CAutoCompleteComboBox* row : m_rows)
                row->setEditText(QString());
        EnableAddressBookButtons(on);
        break;
    }
    case AfterSendAsk:
    case AfterSendAddAll:
    case AfterSendNothing:
        // Relies on the three ids being consecutive: AfterSendAsk gives 0, and the third gives 2.
        WriteRegDword(u"AFTER_SEND_AB", DWORD(id - AfterSendAsk), kMainKey, HKEY_CURRENT_USER);
        break;
    case DefaultSender: {
        const BOOL wasDefault = IsDefaultMailtoHandler();
        SetDefaultMailtoHandler(!wasDefault);
        // The handler is asked again instead of assuming success. UpdateMenuChecks leaves this
        // mark alone, so it has to be set here.
        m_menuActions.value(DefaultSender)->setChecked(IsDefaultMailtoHandler());
        break;
    }
    case NewMessage: {
        // The new composer is modeless and deletes itself when closed. Its account is set before
        // it is shown, so that FillFromList can preselect the one used here.
        auto* composer = new CSendEmailDlg(NEW_MESSAGE, parentWidget(), TRUE);
        composer->m_nAccount = m_fromList->currentIndex();
        composer->show();
        break;
    }
    default: break;
    }
    UpdateMenuChecks();
}

// Runs one command on the editor. OnCommand has already made sure that the editor exists and its
// page is loaded; a direct caller would have to do the same.
void CSendEmailDlg::RunEditorCommand(int id)
{
    using namespace ComposerCommand;
    CHtmlEditCtrl2& editor = *m_pHtmlEditor;
    switch (id) {
    case Indent: editor.Indent(); break;
    case Outdent: editor.Outdent(); break;
    case RemoveFormat: editor.RemoveFormat(); break;
    case Subscript: editor.Subscript(); break;
    case Superscript: editor.Superscript(); break;
    case Paragraph: editor.Paragraph(); break;
    case LineBreak: editor.LineBreakNormal(); break;
    case Copy: editor.Copy(); break;
    case Cut: editor.Cut(); break;
    case Paste: editor.Paste(); break;
    case Undo: editor.Undo(); break;
    case Redo: editor.Redo(); break;
    case SelectAll: editor.SelectAll(); break;
    case Find: editor.Find(); break;
    case ViewSource: editor.ViewSource(); break;
    case Print: editor.PrintPreview(); break;
    case Bold: editor.Bold(); break;
    case Italic: editor.Italic(); break;
    case Underline: editor.Underline(); break;
    case Strike: editor.StrikeThrough(); break;
    case JustifyLeft: editor.JustifyLeft(); break;
    case JustifyCenter: editor.JustifyCenter(); break;
    case JustifyRight: editor.JustifyRight(); break;
    case OrderedList: editor.OrderList(); break;
    case UnorderedList: editor.UnorderList(); break;
    case HorizontalLine: editor.HorizontalLine(); break;
    case Hyperlink: editor.CreateLink(QString()); break;
    case Picture: OnInsertPicture(); break;
    case BackColour: OnBackColour(); break;
    case TextStyle: OnTextStyle(); break;
    case Background: OnBackgroundImage(); break;
    case PastePlainText: OnPastePlainText(); break;
    case Emoticon: OnEmoticon(false); break;
    case LastEmoticon: OnEmoticon(true); break;
    default: break;
    }
    // A command may change the formatting at the caret, so the bar reads it again.
    m_formatBar->RefreshFromSelection();
}

// Allows the pictures that were not in the document before. If file a.png was there and b.png has
// joined it, only b.png is allowed, so pictures that came with a quoted mail gain nothing from an
// edit. Web addresses are skipped.
void CSendEmailDlg::AllowNewPictures(const QStringList& before)
{
    QStringList after;
    m_pHtmlEditor->GetImageSources(after);
    for (const QString& source : std::as_const(after))
        if (!before.contains(source) && source.startsWith(u"file:", Qt::CaseInsensitive))
            m_inlinePictures.AllowFile(QUrl(source).toLocalFile());
}

void CSendEmailDlg::AllowNewBackground(const QString& before)
{
    QString after;
    m_pHtmlEditor->GetBodyBackground(after);
    if (after.isEmpty() || after == before)
        return;
    // The background may be given as a file address or as a bare path. Only an absolute path is
    // allowed, so a relative one or a web address is left out.
    const QString path = after.startsWith(u"file:", Qt::CaseInsensitive) ? QUrl(after).toLocalFile() : after;
    if (QDir::isAbsolutePath(path))
        m_inlinePictures.AllowFile(path);
}

void CSendEmailDlg::InsertPicture(const QString& path, const QUrl& address)
{
    // Allowing the file is what lets PrepareBodyForSending put it into the message; without this
    // its address would remain in the HTML.
    m_inlinePictures.AllowFile(path);
    // Fully encoded, so a space or a non-ASCII letter in the name does not break the address: "my
    // cat.png" becomes "my%20cat.png".
    m_pHtmlEditor->InsertImage(address.toString(QUrl::FullyEncoded));
}

void CSendEmailDlg::OnEmoticon(bool last)
{
    const QString remembered = GetRegString(u"LastEmoticon", kMainKey, HKEY_CURRENT_USER);
    // If nothing is remembered, or the remembered file no longer exists, the picker opens as for
    // the ordinary command.
    if (last && !remembered.isEmpty() && QFileInfo(remembered).isFile()) {
        InsertPicture(remembered, QUrl::fromLocalFile(remembered));
        return;
    }
    CSendEmail_InsertFaceDlg picker(this);
    if (picker.DoModal() != IDOK || picker.GetSelectedEmoticon().isEmpty())
        return;
    // Stored under the main key, so the last emoticon is shared by composers and outlives this
    // window.
    WriteRegString(u"LastEmoticon", picker.GetSelectedEmoticon(), kMainKey, HKEY_CURRENT_USER);
    InsertPicture(picker.GetSelectedEmoticon(), picker.GetSelectedEmoticonUrl());
}

void CSendEmailDlg::OnInsertPicture()
{
    // The editor's own dialog asks for the address; what the user put in is the user's.
    QStringList before;
    m_pHtmlEditor->GetImageSources(before);
    m_pHtmlEditor->InsertImage(QString());
    AllowNewPictures(before);
}

void CSendEmailDlg::OnBackColour()
{
    const QColor color = QColorDialog::getColor(Qt::yellow, this);
    // Packed with red in the lowest byte, as COLORREF wants it: the preset yellow (255, 255, 0)
    // becomes 0x00FFFF.
    if (color.isValid())
        m_pHtmlEditor->SetBackColor(COLORREF(color.red()) | (COLORREF(color.green()) << 8) | (COLORREF(color.blue()) << 16));
}

void CSendEmailDlg::OnTextStyle()
{
    QStringList names;
    // The names come from the editor and go back to it unchanged as the chosen entry's text, so
    // they must not be translated or decorated in the menu.
    if (FAILED(m_pHtmlEditor->GetBlockFormatNames(names)))
        return;
    QMenu menu(this);
    for (const QString& name : std::as_const(names))
        menu.addAction(name);
    if (QAction* chosen = menu.exec(QCursor::pos()))
        m_pHtmlEditor->SetBlockFormat(chosen->text());
}

void CSendEmailDlg::OnBackgroundImage()
{
    QString background;
    m_pHtmlEditor->GetBodyBackground(background);
    // The command works as a switch: an existing background is removed without a dialog, and only
    // a body without one leads to the file choice.
    if (!background.isEmpty()) {
        QVariant ignored;
        m_pHtmlEditor->RunScript(u"document.body.removeAttribute('background'); ''"_qs, &ignored);
        return;
    }
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      QStringLiteral("Pictures (*.png *.jpg *.jpeg *.gif *.bmp)"));
    if (file.isEmpty())
        return;
    // Allowed here because the user picked the file; PrepareBodyForSending can then send it along.
    m_inlinePictures.AllowFile(file);
    m_pHtmlEditor->SetBodyBackground(QUrl::fromLocalFile(file).toString());
}

// The hidden plain edit serves as a scratch pad that brings the clipboard's line ends to LF before
// they become CR LF. Replacing LF directly in text that already has CR LF would double the CR. In
// HTML mode its content is not the message, and SwitchToPlain overwrites it.
void CSendEmailDlg::OnPastePlainText()
{
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    m_bodyEdit->clear();
    m_bodyEdit->insertPlainText(text);
    QString plain = m_bodyEdit->toPlainText();
    plain.replace(u'\n', QStringLiteral("\r\n"));
    m_pHtmlEditor->PasteHtml(ConvertPlainTextToHtml(plain), FALSE);
}

// In HTML mode the charset belongs to the open document alone. In plain-text mode it is stored
// too, and DefaultPlainCharsetRow gives it to later composers.
void CSendEmailDlg::OnEncoding(int row)
{
    if (row < 0 || row >= CharsetTable::Rows().size())
        return;
    if (IsHtmlMode()) {
        m_nHtmlCharset = row;
        if (FAILED(m_pHtmlEditor->SetDocumentCharset(CharsetTable::GetCharsetName(row))))
            DialogService::MessageBox(QStringLiteral("XXX Unable to select this encoding!"), ProgramTitle(), MB_OK | MB_ICONERROR);
    } else {
        m_nPlainCharset = row;
        WriteMainInt(u"_Email_encoding", row);
    }
    UpdateMenuChecks();
}

// Drafts and the body for sending ------------------------------------------------------

QString CSendEmailDlg::PrepareBodyForSending()
{
    // Mail text breaks its lines with CR LF; the edit gives LF alone.
    if (!IsHtmlMode())
        return m_bodyEdit->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    // In HTML mode the live document is changed for a moment: picture addresses are swapped for
    // references to message parts, the HTML is read, and the addresses are swapped back. Without
    // the last step the editor would be left with references it cannot show after a saved draft or
    // a failed send.
    CHtmlEditCtrl2& editor = *m_pHtmlEditor;
    // Collected anew on each call, so a picture removed since the last saved draft does not travel
    // along.
    m_arrInlineFiles.clear();
    QStringList sources;
    editor.GetImageSources(sources);
    // A picture used several times counts once, so the loop makes one replacement per address.
    sources.removeDuplicates();
    QHash<QString, QString> pathOfReference; // two files of one name cannot share a reference
    QHash<QString, QString> copyOfPath;
    QList<QPair<QString, QString>> replaced;
    // Gives the reference for a file and notes the file for sending. If a/logo.png already holds
    // the reference, b/logo.png is copied to 2_logo.png and gets one of its own. When the same
    // original is asked for again, copyOfPath leads straight to that copy.
    auto inlineFile = [&](const QString& original) -> QString {
        QString path = copyOfPath.value(original, original);
        QString reference = InlinePicturePolicy::ContentReference(path);
        if (pathOfReference.contains(reference) && pathOfReference.value(reference) != path) {
            path = DistinctInlineCopy(original);
            // When no copy could be made the empty reference tells the callers to leave the
            // picture's address as it is.
            if (path.isEmpty())
                return QString();
            copyOfPath.insert(original, path);
            reference = InlinePicturePolicy::ContentReference(path);
        }
        pathOfReference.insert(reference, path);
        // A file that serves both as picture and as background is attached only once.
        if (!m_arrInlineFiles.contains(path))
            m_arrInlineFiles.append(path);
        return reference;
    };
    // Painting is off during the swap, so the user does not see pictures vanish and return. It
    // must be switched on again before the function returns.
    editor.setUpdatesEnabled(false);
    for (const QString& source : std::as_const(sources)) {
        // An address the policy does not accept gives an empty path and stays in the HTML
        // unchanged.
        const QString path = m_inlinePictures.InlinePath(source);
        const QString reference = path.isEmpty() ? QString() : inlineFile(path);
        if (reference.isEmpty())
            continue;
        editor.ReplaceImageSource(source, reference);
        // Only the pairs really swapped are recorded, and the loop below uses them to restore the
        // document.
        replaced.append({source, reference});
    }
    QString background;
    editor.GetBodyBackground(background);
    const QString backgroundPath = m_inlinePictures.BackgroundPath(background, m_strTempFolder);
    const QString backgroundReference = backgroundPath.isEmpty() ? QString() : inlineFile(backgroundPath);
    if (!backgroundReference.isEmpty())
        editor.SetBodyBackground(backgroundReference);
    QString html;
    editor.GetDocumentHTML(html, TRUE);
    for (const auto& [source, reference] : std::as_const(replaced))
        editor.ReplaceImageSource(reference, source);
    // The background was read before the swap and is put back in the form it had.
    if (!backgroundReference.isEmpty())
        editor.SetBodyBackground(background);
    editor.setUpdatesEnabled(true);
    return html;
}

QString CSendEmailDlg::DistinctInlineCopy(const QString& path)
{
    // Only new messages get this folder in the constructor; a reply or a reopened draft may reach
    // this point without one.
    if (m_strTempFolder.isEmpty())
        m_strTempFolder = CreateReaderTempFolder();
    if (m_strTempFolder.isEmpty())
        return QString();
    const QString name = QFileInfo(path).fileName();
    // Tries 2_logo.png, then 3_logo.png and so on up to 999. Names already taken are skipped, so
    // an earlier copy is not overwritten. When the numbers run out, the result is empty.
    for (int n = 2; n < 1000; ++n) {
        const QString copy = QStringLiteral("%1/%2_%3").arg(m_strTempFolder, QString::number(n), name);
        if (QFileInfo::exists(copy))
            continue;
        if (!QFile::copy(path, copy))
            return QString();
        m_inlinePictures.AllowFile(copy);
        return copy;
    }
    return QString();
}

// Gathers what the header needs from the fields and the selected account. It also sets
// m_strFromAddress as a side effect, so callers read that member only after this call.
CSendEmailDlg::SenderAndCharset CSendEmailDlg::BuildSenderAndCharset()
{
    SenderAndCharset result;
    result.subject = m_subjectEdit->text();
    const QString suffix = GetRegString(u"_Email_add_str_to_messages_str", kMainKey, HKEY_CURRENT_USER);
    // With the setting on, the subject "Hi" and the text "[x]" give "Hi  [x]". A subject that
    // already contains the text is left alone, so a draft saved and reopened does not collect it
    // twice.
    if (MainInt(u"_Email_add_str_to_messages", 0) != 0 && !suffix.isEmpty() && !result.subject.contains(suffix))
        result.subject += QStringLiteral("  ") + suffix;
    result.plainNoAttachments = !IsHtmlMode() && m_arrAttachments.isEmpty();
    EmailAccountSettings account;
    if (TheAccountList().GetAccount(m_fromList->currentIndex(), account)) {
        m_strFromAddress = account.sEmail;
        result.accountShortName = account.sShortName;
        // Without a user name the pair stays as constructed.
        if (!account.sUserName.isEmpty())
            result.displayPair = EmailAddressPair(account.sEmail, account.sUserName);
    }
    if (IsHtmlMode())
        m_pHtmlEditor->GetDocumentCharset(result.charset);
    else if (!CharsetTable::GetCharsetName(m_nPlainCharset).isEmpty())
        result.charset = CharsetTable::GetCharsetName(m_nPlainCharset);
    // The charset does not leave here empty: neither a document without one nor an unknown row
    // gets past this default.
    if (result.charset.isEmpty())
        result.charset = OrDefault(LangLine(kLineDefaultCharset), QStringLiteral("iso-8859-1"));
    return result;
}

// Stores the message in the drafts folder and returns FALSE when the recipients are refused, the
// message cannot be built or the file cannot be stored. OnCancel relies on that to keep the window
// open with its unsaved text.
BOOL CSendEmailDlg::SaveDraft()
{
    QStringList to, cc, bcc, all;
    if (!ResolveRecipients(to, cc, bcc, all, FALSE, FALSE))
        return FALSE;
    CBusyCursor busy(this);
    const QString body = PrepareBodyForSending();
    // Cleared first, so that without a usable account the draft gets no sender instead of the one
    // left over from an earlier call.
    m_strFromAddress.clear();
    const SenderAndCharset sender = BuildSenderAndCharset();
    QString message;
    QStringList recipients;
    if (!BuildMimeMessage(message, recipients, &m_arrAttachments, &m_arrInlineFiles, EmailAddressPair(m_strFromAddress),
                          sender.subject, body, to, cc, bcc, sender.displayPair, sender.displayPair, IsHtmlMode(),
                          sender.plainNoAttachments, sender.charset, m_nPriority, QString(), FALSE))
        return FALSE;
    // The new draft is stored before the old one goes, so a failed save loses nothing.
    const QString stored = SaveMessageToFolder(ToSystemCodePage(message), QString(), 0, FALSE, FALSE, FALSE, FALSE,
                                               FALSE, FALSE, m_rows[TO_ROW]->currentText(), sender.accountShortName,
                                               QString::fromLatin1(kDraftsFolder), 0);
    if (stored.isEmpty())
        return FALSE;
    // The old draft goes only if the new one has a different path; with the same path this would
    // delete the file just written.
    if (m_nMode == REEDIT && !m_strDraftPath.isEmpty() && m_strDraftPath != stored) {
        RemoveMessageFromFolderCache(m_strDraftPath, QString::fromLatin1(kDraftsFolder));
        ForceDeleteFile(m_strDraftPath);
    }
    // From now on the window edits this draft: the next save replaces it, and
    // DeleteDraftAfterSending removes it once the message has gone.
    m_nMode = REEDIT;
    m_strDraftPath = stored;
    const QString notice = OrDefault(LangLine(1694), QStringLiteral("Message was saved to \"Drafts\" folder.\nYou can access it by "
                                                     "selecting \"Email checker\" tab then clicking on \"Folders\" button of "
                                                     "and finally selecting \"Drafts\" folder.\n\nMessage will be "
                                                     "auto-removed from this folder after successful sending it."));
    MainKeyBox(notice, ProgramTitle(), MB_OK | MB_ICONINFORMATION, QStringLiteral("_Setup_Email_draft_info"));
    // The saved text is the new starting point, so closing right after a save asks nothing.
    m_strOriginalBody = CurrentBody();
    return TRUE;
}

// Sending ------------------------------------------------------------------------------

bool CSendEmailDlg::CheckAccount(EmailAccountSettings& account)
{
    // Without a selected account there is only a beep, since the user has an empty or changed
    // account list in front of them.
    const int index = m_fromList->currentIndex();
    if (index < 0 || !TheAccountList().GetAccount(index, account)) {
        PlayAlertBeep();
        return false;
    }
    // Trimmed, so a server name made of blanks counts as missing.
    if (account.sSMTPserver.trimmed().isEmpty()) {
        DialogService::MessageBox(OrDefault(LangLine(1277), QStringLiteral("This account don't have defined SMTP server.\n"
                                                                          "It means that you can't use it to send messages.")),
                                  LangLine(kLangError), MB_OK | MB_ICONERROR);
        return false;
    }
    m_strFromAddress = account.sEmail;
    return true;
}

// Settles how the message is tracked and whether it goes out once (separate 0) or once per address
// (separate 1); a negative value means undecided. It returns false when the user cancels a dialog,
// and OnOK then gives up before anything was sent.
bool CSendEmailDlg::DecideTracking(int addressCount, SendPlan& plan)
{
    if (!IsHtmlMode()) {
        plan.trackType = TRACK_NONE;
        plan.separate = 0;
        return true;
    }
    // Mode -2 asks at each sending. The dialog is told whether there are two or more addresses,
    // and its answer on separate messages is used only in that case.
    if (m_nTrackMode == -2) {
        CEmailTrackDlg dialog(addressCount >= 2 ? TRUE : FALSE, this);
        if (dialog.DoModal() != IDOK)
            return false;
        if (addressCount >= 2)
            plan.separate = dialog.m_nSeparate;
        // Without a tag there is nothing to tell the copies apart by, so one message is enough
        // whatever was ticked.
        if (dialog.m_nTagChoice == CEmailTrackDlg::TAG_NONE) {
            plan.trackType = TRACK_NONE;
            plan.separate = 0;
        } else {
            plan.trackType = dialog.m_nTagChoice;
        }
        if (dialog.m_bNotify) {
            plan.notifyType = dialog.m_nNotifyType;
            if (plan.notifyType == 2)
                plan.notifyAddress = dialog.m_strNotifyAddress;
        }
        // Taken over with or without a tag, so a read receipt can be requested for an untracked
        // message too.
        plan.receiptMode = dialog.GetReceiptMode();
    } else if (m_nTrackMode == TRACK_FOOTER || m_nTrackMode == TRACK_HIDDEN) {
        // A fixed mode asks nothing about notices and takes the stored settings: the tray icon
        // gives type 1; otherwise type 2 goes to the address used last.
        plan.trackType = m_nTrackMode;
        if (MainInt(u"CVO_enable_extra_notify2", 1) != 0) {
            if (MainInt(u"CVO_extra_notify_by_tray_icon2", 1) != 0) {
                plan.notifyType = 1;
            } else {
                plan.notifyType = 2;
                plan.notifyAddress = GetRegString(u"CVO_last_selected_email_to_notify2", kMainKey, HKEY_CURRENT_USER);
            }
        }
    }
    // With fewer than two addresses, or without tracking, an open choice becomes a single message.
    if (plan.trackType == TRACK_NONE || addressCount < 2) {
        if (plan.separate < 0)
            plan.separate = 0;
        return true;
    }
    // Tracked, two or more addresses and still undecided: this is the one case that needs the
    // second dialog.
    if (plan.separate < 0) {
        CEmailTrackTypeDlg dialog(this);
        if (dialog.DoModal() != IDOK)
            return false;
        plan.separate = dialog.m_nSeparate;
    }
    return true;
}

// Checks the message, sends it and closes the window. The steps up to the tracking question can
// still be left with a plain return. After m_sending is set, a path that leaves the window open
// has to clear the flag, or neither Send nor Escape would respond again.
void CSendEmailDlg::OnOK()
{
    // Sending lets the window's events run, so a second click on Send can arrive here while the
    // first is still at work.
    if (m_sending || m_closing)
        return;
    // 1. Someone to send to: the To row (Cc and Bcc alone do not do).
    if (m_rows[TO_ROW]->currentText().trimmed().isEmpty()) {
        MessageBoxRequest request;
        request.text = OrDefault(LangLine(1280), QStringLiteral("Enter valid e-mail address!"));
        request.caption = LangLine(kLangError);
        request.type = MB_OK | MB_ICONERROR;
        request.dontShowText = OrDefault(LangLine(427), QStringLiteral("Don't show me this message again."));
        DialogService::MessageBox(request);
        m_rows[TO_ROW]->setFocus();
        return;
    }
    // 2. The sending account.
    EmailAccountSettings account;
    if (!CheckAccount(account))
        return;
    // 3. Recipients as the address book knows them, then every group expanded.
    QStringList to, cc, bcc, all;
    // This pass may show the address book's questions and settles the names in the rows. The
    // second one below runs without a window and expands the groups.
    if (!ResolveRecipients(to, cc, bcc, all, FALSE, FALSE))
        return;
    // Emptied between the two passes, so the unexpanded results of the first are not sent to
    // alongside those of the second.
    to.clear();
    cc.clear();
    bcc.clear();
    all.clear();
    ResolveRecipients(to, cc, bcc, all, TRUE, TRUE);
    // The history keeps the text of the rows, where a group is still one entry and not its
    // members.
    for (CAutoCompleteComboBox* row : m_rows)
        m_history.AddCurrent(row, TRUE);
    m_history.Save();
    // The To row had text but nothing in it resolved to an address, so there is no one to send to.
    if (all.isEmpty()) {
        PlayAlertBeep();
        return;
    }
    // 4. Tracking.
    SendPlan plan;
    if (!DecideTracking(int(all.size()), plan))
        return;
    m_sending = true;
    // Registered from here on, so that a shut-down while the window's events run ends it.
    SmtpSession session;
    const ActiveSend running(session);
    // Events run during the waits below and may delete this window. The pointer then turns null,
    // and no member may be touched any more, which is why the waits are followed by a test of it.
    QPointer<CSendEmailDlg> self(this);
    // 5. to 8.
    PumpMessages();
    if (!self)
        return;
    // The controls are disabled before the body is read, so what goes out cannot differ from what
    // stays on the screen.
    SetContentEnabled(false);
    const QString body = PrepareBodyForSending();
    QString password;
    if (!GetAccountPassword(account, password)) {
        EndUnsentMessage();
        return;
    }
    const SenderAndCharset sender = BuildSenderAndCharset();
    // An account with its own SMTP login uses that name and password; otherwise the mailbox's
    // login serves for sending too.
    const bool custom = account.SMTPAuthentication_useCustom != 0;
    const QString smtpUser = custom ? account.SMTPAuthentication_user : account.sLogin;
    const QString smtpPassword = custom ? account.SMTP_passwd : password;
    const bool tracked = IsHtmlMode() && plan.trackType != TRACK_NONE;
    // The tracking server's address is looked up only when a tag will be inserted.
    const QString onlineServer = tracked ? GetOnlineServerAddress() : QString();
    const BOOL html = IsHtmlMode() ? TRUE : FALSE;
    // 9. The builder encodes the text itself: in the system code page when that holds every
    // character, else in UTF-8, so no character of the body is lost.

    CWaitForEmail progress(TRUE, this);
    progress.setModal(false);
    progress.show();
    progress.repaint();
    // The lambda holds a reference to session. progress is declared after it and so is destroyed
    // first, which keeps the reference valid as long as the signal can come.
    connect(&progress, &CWaitForEmail::CancelRequested, this, [&session] { session.Cancel(); });
    session.SetStatusWindow(progress.Handle());
    const EmailAddressPair envelope(account.sEmail);
    bool sentAll = true;
    bool failed = false;
    // Each sent copy is on the disk as soon as it is stored; the sent folder's index takes
    // the copies of this send together, also when the send ends early.
    FolderSaveBatch sentCopies;
    sentCopies.flush = FolderSaveBatch::Flush::EachFile;
    const auto listSentCopies = [&sentCopies] { FinishSavingToFolder(sentCopies, QString::fromLatin1(kSentFolder)); };
    // Runs on whichever return is taken below. After the explicit call further down it runs once
    // more with the same batch, so FinishSavingToFolder has to bear a repeated call.
    const auto listOnEarlyReturn = qScopeGuard(listSentCopies);

    // Does what both ways of sending share, the progress caption and the receipt address, and then
    // runs the call it was given.
    auto sendTo = [&](const QString& caption, const QString& trackingId, auto&& call) -> int {
        progress.SetSendingState(caption);
        const QString receipt = ReadReceiptAddress(plan.receiptMode, sender.displayPair.Address(),
                                                   account.sEmail, trackingId);
        return call(receipt);
    };
    // The tag goes into a copy of the prepared body each time, so the message to the third address
    // does not contain the ids of the first two.
    auto taggedBody = [&](const QString& trackingId) {
        return tracked ? InsertTrackingTag(body, plan.trackType, onlineServer, trackingId) : body;
    };

    if (plan.separate == 1) {
        // 10. One message per address, each with its own tracking id.
        for (const QString& address : std::as_const(all)) {
            const QString trackingId = tracked ? NewTrackingId() : QString();
            const QString message = taggedBody(trackingId);
            const int result = sendTo(address, trackingId, [&](const QString& receipt) {
                return session.SendMail(&m_arrAttachments, &m_arrInlineFiles, envelope, address, QString(), QString(),
                                        sender.subject, message, account.sSMTPserver, progress.Handle(),
                                        account.SMTPAuthentication_enable, smtpUser, smtpPassword,
                                        sender.displayPair, sender.displayPair, html, sender.plainNoAttachments,
                                        sender.charset, account.iSMTPPort, m_nPriority, account.bSMTPUseCRAM_MD5_OK,
                                        account.bUseSslForSmtp, receipt);
            });
            if (!self)
                return;
            // A message the server accepted has gone, however late the Cancel came.
            if (result == 1)
                AfterMessageSent(session, plan, trackingId, address, sender, sentCopies);
            // Tested after the sent message was recorded. If Cancel comes during the second of
            // three addresses and the server still accepts that one, two copies are stored and the
            // third address gets nothing.
            if (progress.IsCancelled() || IsShuttingDown()) {
                sentAll = false;
                break;
            }
            // The first refusal ends the series. Unlike a cancel it sets failed, which brings up
            // the error box below.
            if (result != 1) {
                sentAll = false;
                failed = true;
                break;
            }
        }
    } else {
        // 11. One message to every row.
        const QString trackingId = tracked ? NewTrackingId() : QString();
        const QString message = taggedBody(trackingId);
        // Only for the progress window; the addresses used for sending are the three resolved
        // lists.
        const QString caption = QStringLiteral("%1 %2 %3").arg(m_rows[TO_ROW]->currentText(),
                                                                m_rows[CC_ROW]->currentText(),
                                                                m_rows[BCC_ROW]->currentText());
        const int result = sendTo(caption, trackingId, [&](const QString& receipt) {
            return session.SendMailToAddresses(&m_arrAttachments, &m_arrInlineFiles, envelope, to, cc, bcc,
                                               sender.subject, message, account.sSMTPserver, progress.Handle(),
                                               account.SMTPAuthentication_enable, smtpUser, smtpPassword,
                                               sender.displayPair, sender.displayPair, html,
                                               sender.plainNoAttachments, sender.charset, account.iSMTPPort,
                                               m_nPriority, account.bSMTPUseCRAM_MD5_OK, account.bUseSslForSmtp,
                                               receipt);
        });
        if (!self)
            return;
        if (result == 1)
            AfterMessageSent(session, plan, trackingId, m_rows[TO_ROW]->currentText(), sender, sentCopies);
        else
            sentAll = false;
        // A stop the user or a shut-down asked for is no failure, so no error box follows it.
        failed = result != 1 && !progress.IsCancelled() && !IsShuttingDown();
    }
    // The folder's index gets the copies before the error box opens, so they are listed while the
    // box waits for an answer.
    listSentCopies();
    progress.hide();
    if (failed)
        ShowSmtpError(session, OrDefault(LangLine(1279), QStringLiteral("Unable to send this message!")), QString(),
                      OrDefault(LangLine(427), QStringLiteral("Don't show me this message again.")), 0);
    if (!self)
        return;
    // The window stays open with its content after a failure or a cancel, except during a
    // shut-down, when it closes without asking.
    if (!sentAll) {
        EndUnsentMessage();
        if (IsShuttingDown())
            CloseWindow();
        return;
    }
    // 12. Done.
    m_strOriginalBody = CurrentBody();
    QStringList recipients = to;
    recipients << cc << bcc;
    // Cleared before the question about new recipients. That question may let events run, hence
    // the last test of self.
    m_sending = false;
    OfferToAddRecipients(recipients, this);
    if (self)
        CloseWindow();
}

// Does the bookkeeping for one accepted message: the copy in the sent folder, the end of the draft
// and the tracking record. When sending separately it runs once per address.
void CSendEmailDlg::AfterMessageSent(SmtpSession& session, const SendPlan& plan, const QString& trackingId,
                                     const QString& recipient, const SenderAndCharset& sender,
                                     FolderSaveBatch& sentCopies)
{
    QString storedPath;
    if (m_bKeepCopy)
        storedPath = SaveMessageToFolder(session.GetSentText(), trackingId, 0, FALSE, TRUE, FALSE, FALSE, FALSE,
                                         FALSE, recipient, sender.accountShortName,
                                         QString::fromLatin1(kSentFolder), 0, &sentCopies);
    // The first accepted message deletes the draft and clears its path, so the calls for further
    // addresses find nothing left to do.
    DeleteDraftAfterSending();
    // An untracked message has an empty id and needs no record on the tracking server.
    if (trackingId.isEmpty())
        return;
    OnlineLogin& login = TheOnlineLogin();
    TRACK_EMAIL_INFO track;
    track.session = login.Session(m_window.Handle());
    track.sender = QStringToBstr(m_strFromAddress);
    track.recipient = QStringToBstr(recipient);
    track.subject = QStringToBstr(sender.subject);
    // Without a kept copy there is no file, and the record gets an empty name.
    track.fileName = QStringToBstr(storedPath.isEmpty() ? QString() : QFileInfo(storedPath).fileName());
    track.notificationType = plan.notifyType;
    track.notificationAddress = QStringToBstr(plan.notifyAddress);
    track.trackingKey = QStringToBstr(trackingId);
    track.trackingType = plan.trackType;
    OnlineAddEmailToTrack(&track);
}

void CSendEmailDlg::DeleteDraftAfterSending()
{
    // SaveDraft sets the mode to REEDIT, so this also covers a message that was new and saved
    // once. A draft already gone from the disk is left alone.
    if (m_nMode != REEDIT || m_strDraftPath.isEmpty() || !QFileInfo::exists(m_strDraftPath))
        return;
    RemoveMessageFromFolderCache(m_strDraftPath, QString::fromLatin1(kDraftsFolder));
    ForceDeleteFile(m_strDraftPath);
    m_strDraftPath.clear();
}

// Setting the direct children is enough, because Qt widgets follow their parent's state.
void CSendEmailDlg::SetContentEnabled(bool enabled)
{
    // The window's own controls only: the progress window, a window of its own, stays usable.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            child->setEnabled(enabled);
}

// Undoes what OnOK set up, the flag and the disabled controls, so the user can correct the message
// and try again.
void CSendEmailDlg::EndUnsentMessage()
{
    m_sending = false;
    SetContentEnabled(true);
    setWindowTitle(OrDefault(LangLine(1275), QStringLiteral("Quick send a message...")));
}

// Crash backup and closing -------------------------------------------------------------

void CSendEmailDlg::OnBackupTimer()
{
    // Writes only when the text differs from the last one stored by a composer of this process.
    // The lambda captures nothing, so the script callback below can hold a copy of it.
    auto store = [](const QString& text) {
        if (text == LastBackupText())
            return;
        LastBackupText() = text;
        WriteRegString(u"EMAIL_BACKUP_CACHE", text, kMainKey, HKEY_CURRENT_USER);
    };
    // In both modes the backup is bare text, so after a crash a formatted message comes back
    // without its formatting.
    if (!IsHtmlMode()) {
        store(m_bodyEdit->toPlainText());
        return;
    }
    // While the page is loading there is nothing worth storing; the next tick tries again.
    if (!m_editorReady)
        return;
    // Asked without waiting: the timer must not run the window's events inside itself.
    QPointer<CSendEmailDlg> self(this);
    // The answer may come after the window has gone or begun to close. self covers the first case.
    // m_closing covers the second, where a late write would bring back the backup that CloseWindow
    // has just emptied.
    m_pHtmlEditor->page()->runJavaScript(kDocumentTextScript,
                                         QWebEngineScript::ApplicationWorld, [self, store](const QVariant& text) {
                                             if (self && !self->m_closing)
                                                 store(text.toString());
                                         });
}

void CSendEmailDlg::OnSpellCheck()
{
    IHTMLDocument2* document = nullptr;
    // The plain edit is checked through its window handle and the HTML body through its document.
    // The document pointer obtained here is a counted reference and is released after use.
    if (!IsHtmlMode())
        SpellCheckEdit(m_bodyWindow.Handle(), m_window.Handle());
    else if (m_pHtmlEditor && m_editorReady && SUCCEEDED(m_pHtmlEditor->GetDocument(&document)) && document) {
        SpellCheckHtml(document, m_window.Handle());
        document->Release();
    }
    // Tells the destructor to free the spell checker's memory.
    m_bSpellUsed = TRUE;
}

void CSendEmailDlg::OnCancel()
{
    // While a message is on its way the window cannot be closed from here; the progress window's
    // Cancel ends the sending first.
    if (m_closing || m_sending)
        return;
    if (CurrentBody() != m_strOriginalBody) {
        const int answer = DialogService::MessageBox(OrDefault(LangLine(1693), QStringLiteral("Do you want to save changes to this message?")),
                                                     ProgramTitle(), MB_YESNOCANCEL | MB_ICONQUESTION);
        // An answer of 0 means that no button was chosen and is treated like Cancel.
        if (answer == IDCANCEL || answer == 0)
            return;
        // When the draft could not be saved the window stays open, so the text is not lost.
        if (answer == IDYES && !SaveDraft())
            return;
    }
    CloseWindow();
}

// Ends the window without asking. OnCancel has put its question before, and OnOK comes here after
// a finished send or a shut-down.
void CSendEmailDlg::CloseWindow()
{
    // Set first, so that a backup answer still under way is discarded and a second OnCancel
    // returns at once.
    m_closing = true;
    m_backupTimer.stop();
    // The shared text is emptied together with the stored value. Another open composer then finds
    // its own text different at the next tick and writes it again, even if it had not changed.
    LastBackupText().clear();
    WriteRegString(u"EMAIL_BACKUP_CACHE", QString(), kMainKey, HKEY_CURRENT_USER);
    // The result is IDCANCEL after a successful send as well, so a caller cannot tell the two
    // apart by it.
    EndDialog(IDCANCEL);
}
