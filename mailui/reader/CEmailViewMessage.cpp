/*
 * Runs the window that shows one e-mail message with its command buttons, attachment button and
 * browser preview. OnInitDialog fills m_details, loads the view type and starts the extraction of
 * the parts, inside the window for a short body and on a worker for a long one. Results come back
 * as posted events, and OnAttachmentsReady settles which parts count as attachments and rebuilds
 * the preview where needed. The extraction and the previews share one temporary folder, and
 * m_previewGeneration tells a current preview from an outdated one. Three timers follow the
 * account's busy state, turn the waiting spinner and compare the page's charset with the
 * message's.
 */
#include "mailui/reader/CEmailViewMessage.h"

#include "foundation/BCMenu.h"
#include "foundation/CBusyCursor.h"
#include "foundation/IconHandle.h"
#include "foundation/LangLine.h"
#include "foundation/ShellFunctions.h"
#include "foundation/Utilities.h"
#include "foundation/controls/CGradientStatic.h"
#include "foundation/controls/CTrackLookButton.h"
#include "foundation/controls/CTrackSelect2Button.h"
#include "foundation/controls/CTrackSelectButton.h"
#include "foundation/controls/MakeLightCaption.h"
#include "foundation/html/CWebBrowser2.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "mail/store/CEmailHelperClient.h"
#include "mailui/composer/extras/ReaderTempFolder.h"
#include "mailui/reader/ReaderExtraction.h"
#include "mailui/reader/ServerMessageMarks.h"
#include "mailui/reader/attachments/AttachmentFiles.h"
#include "mailui/reader/attachments/ExtractMessageAttachments.h"
#include "mailui/reader/preview/ReaderPreview.h"
#include "mailui/serverops/SendReadReceipt.h"
#include "platform/Clock.h"
#include "platform/WideText.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QShortcut>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

#include <mutex>

namespace {
constexpr int kLangAttachments = 890;
constexpr int kLangPleaseWait = 524;
constexpr int kTimerIntervalMs = 500;
// The first charset check comes soon after a preview is taken over. The slower interval applies
// while the browser still reports no charset.
constexpr int kCharsetFirstMs = 100;
constexpr int kCharsetRetryMs = 1000;

// Tooltips of New message, Reply, Forward, Delete, New filter and More.
constexpr int kTooltipLines[] = {144, 355, 1335, 356, 349, 1356};
// The view-type menu: the five views, then the switches of what the HTML view blocks.
constexpr UINT kViewCommands[] = {kCommandPlainText, kCommandWrappedText, kCommandHtml, kCommandRawText,
                                  kCommandRawWithHeaders};
// Runs parallel to kViewCommands and kViewLines: entry i of each describes the same menu item, so
// an insertion or reordering has to be made in all three.
constexpr int kViews[] = {kViewPlainText, kViewWrappedText, kViewHtml, kViewRawText, kViewRawWithHeaders};
constexpr int kViewLines[] = {343, 348, 344, 345, 346};
constexpr UINT kSwitchCommands[] = {kCommandActivateUrls, kCommandBlockScripts, kCommandBlockImages,
                                    kCommandAllowOnlineImages};
// Same order as kSwitchCommands, which is not the numeric order of the language lines.
constexpr int kSwitchLines[] = {347, 1468, 1470, 1469};

// The four glyphs of the waiting spinner; the turn is shared by every reader.
const char* const kSpinnerGlyphs[] = {"|", "/", "--", "\\"};
int g_spinnerTurn = 0;

// The function-local static is built on the first call, so other static initialisers may call
// SetServices without depending on the order in which source files are initialised.
CEmailViewMessage::Services& ServicesStore()
{
    static CEmailViewMessage::Services services;
    return services;
}
} // namespace

void CEmailViewMessage::SetServices(Services services)
{
    ServicesStore() = std::move(services);
}

// Hands out the stored object itself, so a reference kept by a caller also sees what a later
// SetServices assigns.
CEmailViewMessage::Services& CEmailViewMessage::TheServices()
{
    return ServicesStore();
}

CEmailViewMessage::CEmailViewMessage(QWidget* parent)
    : CResizableDialog(parent)
    , m_tempFolder(CreateReaderTempFolder())
{
    setObjectName(QStringLiteral("197"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    EnablePlacement(QStringLiteral("POS_ViewMessage"));
    BuildControls();
    // The timer id is also the index into m_timers. These timers repeat until they are stopped, so
    // a handler that wants a single shot has to stop its own timer, as OnCharsetTimer does.
    for (int id = ACCOUNT_TIMER; id <= CHARSET_TIMER; ++id) {
        QTimer& timer = m_timers[size_t(id)];
        connect(&timer, &QTimer::timeout, this, [this, id] {
            if (id == ACCOUNT_TIMER)
                OnAccountTimer();
            else if (id == SPINNER_TIMER)
                OnSpinnerTimer();
            else
                OnCharsetTimer();
        });
    }
}

CEmailViewMessage::~CEmailViewMessage()
{
    // The worker ends before anything it writes to goes.
    m_extraction.reset();
    for (QTimer& timer : m_timers)
        timer.stop();
    CreateReaderTempFolder(m_tempFolder);
}

// Creates the child widgets, wires their signals and lays them out. Each button carries its
// control id as object name, which is what Button() searches for, so a changed id also changes the
// lookup.
void CEmailViewMessage::BuildControls()
{
    const auto lookButton = [this](const QString& text, int id) {
        auto* button = new CTrackLookButton(text, this);
        button->setObjectName(QString::number(id));
        return button;
    };
    const auto selectButton = [this](const QString& text, int id, UINT dropDown) {
        auto* button = new CTrackSelectButton(text, this);
        button->setObjectName(QString::number(id));
        // The drop-down part of the button reports with this command id as its WPARAM. The handler
        // below uses it to tell the reply menu from the attachment menu.
        button->SetDropDownMessage(WM_COMMAND, 0, dropDown);
        connect(button, &CTrackSelectButton::DropDownMessage, this, [this](UINT, WPARAM command, LPARAM) {
            if (UINT(command) == ID_REPLY_MENU)
                OnReplyMenuCommand(0);
            else
                OnAttachmentMenu();
        });
        return button;
    };
    const auto menuButton = [this](const QString& text, int id) {
        auto* button = new CTrackSelect2Button(text, this);
        button->setObjectName(QString::number(id));
        return button;
    };
    m_newMessage = lookButton(QStringLiteral("$1352 New message"), 1199);
    m_reply = selectButton(QStringLiteral("$1350 Reply"), 1197, ID_REPLY_MENU);
    m_forward = lookButton(QStringLiteral("$1351 Forward"), 1058);
    m_delete = lookButton(QStringLiteral("$1353 Delete"), 1141);
    m_newFilter = lookButton(QStringLiteral("$1354 New filter"), 1198);
    m_more = menuButton(QStringLiteral("$165 More"), 1057);
    m_viewTypeButton = menuButton(QStringLiteral("$342 View type:"), 1200);
    m_attachmentsButton = selectButton(QStringLiteral("$524 Please wait..."), 1287, ID_ATTACHMENT_MENU);
    // Stays disabled until OnAttachmentsReady knows that there is at least one part to show.
    m_attachmentsButton->setEnabled(false);
    m_previous = lookButton(QString(), 1512);
    m_next = lookButton(QString(), 1166);
    m_close = lookButton(QStringLiteral("$52 Cl&ose"), IDOK);

    connect(m_newMessage, &QPushButton::clicked, this, &CEmailViewMessage::OnNewMessage);
    connect(m_reply, &QPushButton::clicked, this, [this] { OnReply(FALSE); });
    connect(m_forward, &QPushButton::clicked, this, &CEmailViewMessage::OnForward);
    connect(m_delete, &QPushButton::clicked, this, &CEmailViewMessage::OnDelete);
    connect(m_newFilter, &QPushButton::clicked, this, &CEmailViewMessage::OnNewFilter);
    connect(m_more, &QPushButton::clicked, this, &CEmailViewMessage::OnMore);
    connect(m_viewTypeButton, &QPushButton::clicked, this, &CEmailViewMessage::OnViewType);
    connect(m_attachmentsButton, &QPushButton::clicked, this, &CEmailViewMessage::OnAttachments);
    connect(m_previous, &QPushButton::clicked, this, &CEmailViewMessage::OnPrevious);
    connect(m_next, &QPushButton::clicked, this, &CEmailViewMessage::OnNext);
    connect(m_close, &QPushButton::clicked, this, [this] { OnOK(); });

    m_caption = new CGradientStatic(this);
    m_caption->setObjectName(QStringLiteral("1454"));
    m_preview = new CWebBrowser2(this);
    m_preview->setObjectName(QStringLiteral("1165"));
    // Set before the first navigation, so that the very first message is already loaded under the
    // reader's content policy.
    ApplyReaderContentPolicy(*m_preview);
    connect(m_preview, &CWebBrowser2::LinkClicked, this,
            [this](const QUrl& url) { OpenUrl(Wide(url.toString()), 0, SW_SHOWNORMAL, TRUE); });

    // The six commands share the first 60 % of the width, View type and the attachments
    // the next 20 %; Previous, Next and Close keep to the right.
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    // The casts give buttons of different classes one pointer type; without them the braced list
    // has no common type to loop over.
    for (QPushButton* button : {static_cast<QPushButton*>(m_newMessage), static_cast<QPushButton*>(m_reply),
                                static_cast<QPushButton*>(m_forward), static_cast<QPushButton*>(m_delete),
                                static_cast<QPushButton*>(m_newFilter), static_cast<QPushButton*>(m_more)})
        row->addWidget(button, 10);
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    row->addWidget(separator);
    row->addWidget(m_viewTypeButton, 10);
    row->addWidget(m_attachmentsButton, 10);
    // The spacer takes up spare width, while the three buttons after it have no stretch factor and
    // so stay at their preferred size.
    row->addStretch(8);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    layout->addLayout(row);
    layout->addWidget(m_caption);
    layout->addWidget(m_preview, 1);
    resize(760, 560);

    // The key calls OnDelete directly and not through a click, so it has to ask for the button's
    // enabled state itself; otherwise it would work while the account is busy.
    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    connect(deleteKey, &QShortcut::activated, this, [this] {
        if (m_delete->isEnabled())
            OnDelete();
    });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2), this), &QShortcut::activated, this,
            &CEmailViewMessage::OnAddSenderToWhiteList);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F3), this), &QShortcut::activated, this,
            &CEmailViewMessage::OnAddSenderToAddressBook);
}

void CEmailViewMessage::SetButtonIcons()
{
    // Where the program has no picture of its own, the desktop style's is drawn.
    const struct {
        CTrackLookButton* button;
        UINT icon;
        QStyle::StandardPixmap fallback;
        int width;
        int height;
    } icons[] = {
        {m_newMessage, 8005, QStyle::SP_FileIcon, 20, 20},
        {m_reply, 8008, QStyle::SP_ArrowBack, 20, 21},
        {m_forward, 8036, QStyle::SP_ArrowForward, 20, 20},
        {m_delete, 8007, QStyle::SP_TrashIcon, 20, 16},
        {m_newFilter, 8006, QStyle::SP_FileDialogContentsView, 20, 20},
        {m_more, 8034, QStyle::SP_DirIcon, 20, 16},
        {m_viewTypeButton, 8004, QStyle::SP_FileDialogDetailedView, 20, 15},
        {m_attachmentsButton, 8017, QStyle::SP_FileLinkIcon, 20, 20},
        {m_previous, 384, QStyle::SP_ArrowUp, 15, 15},
        {m_next, 8065, QStyle::SP_ArrowDown, 15, 15},
        {m_close, 8007, QStyle::SP_DialogCloseButton, 20, 16},
    };
    for (const auto& entry : icons) {
        // The icon is loaded only to find out whether the resource exists and is released at once;
        // SetIcon is then given the resource id, not this handle.
        HICON resource = LoadIconResource(entry.icon);
        const bool own = resource != nullptr;
        DestroyIcon(resource);
        if (own)
            entry.button->SetIcon(entry.icon, entry.width, entry.height);
        else
            entry.button->SetIconImage(style()->standardIcon(entry.fallback).pixmap(entry.width, entry.height).toImage(),
                                       entry.width, entry.height);
        entry.button->SetAlign(2);
    }
    // The first six buttons, in the order of the table, have tooltips.
    for (size_t i = 0; i < std::size(kTooltipLines); ++i)
        icons[i].button->SetTooltipText(LangLine(kTooltipLines[i]));
}

// Prepares the window for its message. The order matters: m_details and m_viewType have to be set
// before StartAttachmentExtraction reads them, and m_opened is set last so that CommandAllowed
// refuses commands until then.
void CEmailViewMessage::OnInitDialog()
{
    MakeLightCaption(m_caption, -3, 0.15);
    if (m_bFromFolder) {
        // The account timer is not started on this path, so OnAccountTimer does not switch Delete
        // on again.
        m_delete->setEnabled(false);
    } else if (!m_bNoAccountContext) {
        StartTimer(ACCOUNT_TIMER, kTimerIntervalMs);
        // The timer first fires after half a second; this check covers the time until then.
        if (AccountBusy()) {
            m_delete->setEnabled(false);
            m_previous->setEnabled(false);
            m_next->setEnabled(false);
        }
        // The message lists are shared, so both indexes are checked and the entry is read under
        // one lock. If either index is out of range, m_details stays as it was before the call.
        EMAILDATA& messages = TheEmailData();
        std::lock_guard<CCriticalSection> lock(messages.Lock());
        if (m_nAccount >= 0 && m_nAccount < EMAILDATA::kLists && m_nMessage >= 0 &&
            size_t(m_nMessage) < messages.lists[size_t(m_nAccount)].size())
            m_details = messages.lists[size_t(m_nAccount)][size_t(m_nMessage)];
    }
    if (m_bNoAccountContext) {
        for (QPushButton* button : {static_cast<QPushButton*>(m_newMessage), static_cast<QPushButton*>(m_reply),
                                    static_cast<QPushButton*>(m_more), static_cast<QPushButton*>(m_forward),
                                    static_cast<QPushButton*>(m_delete), static_cast<QPushButton*>(m_previous),
                                    static_cast<QPushButton*>(m_next)})
            button->setEnabled(false);
    }
    SetButtonIcons();
    m_viewType = ReaderViewOptions::Load().viewType;
    UpdateWindowCaption();
    StartAttachmentExtraction();
    // A receipt is considered only for a message that belongs to an account that can be found and
    // that is not one the user sent. CheckSentFolderPath therefore has to run before this point to
    // have an effect.
    EmailAccountSettings account;
    if (m_nAccount >= 0 && !m_bOwnSentMessage && TheAccountList().GetAccount(m_nAccount, account))
        SendReadReceipt(m_details, this, account);
    m_openedTicks = Clock::TickMs();
    m_opened = true;
}

// Chooses between extraction in the window and on a worker by the size of the body; a body of
// exactly EXTRACT_IN_WINDOW_LIMIT bytes is still handled in the window.
void CEmailViewMessage::StartAttachmentExtraction()
{
    const std::string& body = m_details.Body.GetText();
    if (body.size() <= EXTRACT_IN_WINDOW_LIMIT) {
        ReaderAttachments parts;
        const uint32_t counts = ExtractMessageAttachments(m_tempFolder, m_details.sRawHeader, body, parts);
        // Posting instead of calling keeps one path for both cases and lets OnInitDialog finish
        // first. The 1 says that no worker is writing a preview, so OnAttachmentsReady must build
        // it.
        QCoreApplication::postEvent(this, new AttachmentsReadyEvent(counts, 1, std::move(parts)));
        return;
    }
    // A long message shows as soon as the worker has written its preview; its parts follow.
    StartTimer(SPINNER_TIMER, kTimerIntervalMs);
    WorkerPreview preview;
    preview.viewType = m_viewType;
    preview.ownSentMessage = m_bOwnSentMessage != FALSE;
    // The worker's preview carries this number. If BuildPreview counts on from 1 to 2 before the
    // worker's event is handled, the event still says 1 and is dropped.
    preview.generation = ++m_previewGeneration;
    m_extraction = std::make_unique<ReaderExtraction>(this, m_tempFolder, m_details.sRawHeader, body, preview);
}

// Receives the results of the extraction in the window's thread, so the handlers may touch
// widgets. Qt deletes a posted event after delivery, which is why the parts can be moved out of
// it.
bool CEmailViewMessage::event(QEvent* event)
{
    if (event->type() == AttachmentsReadyEvent::EventType()) {
        auto* ready = static_cast<AttachmentsReadyEvent*>(event);
        OnAttachmentsReady(ready->counts, ready->fromWindowThread, std::move(ready->parts));
        return true;
    }
    if (event->type() == PreviewReadyEvent::EventType()) {
        auto* ready = static_cast<PreviewReadyEvent*>(event);
        // A preview the window built since is newer.
        if (ready->generation == m_previewGeneration)
            ShowBuiltPreview(ready->result);
        return true;
    }
    return CResizableDialog::event(event);
}

LRESULT CEmailViewMessage::OnAttachmentsReady(WPARAM wParam, LPARAM lParam, ReaderAttachments parts)
{
    unsetCursor();
    // Has to stop before the button gets its final text, or the next tick would write the waiting
    // text over it and set the busy cursor again.
    StopTimer(SPINNER_TIMER);
    m_attachments = std::move(parts);
    // From here on BuildPreview passes m_attachments along, so this has to be set before the
    // rebuild further down.
    m_attachmentsKnown = true;
    // The counts arrive packed in one value, ordinary parts in the low 16 bits and all parts in
    // the high 16: 0x00030002 gives ordinary 2 and total 3.
    int ordinary = int(wParam & 0xFFFF);
    const int total = int((wParam >> 16) & 0xFFFF);
    // An inline part that the HTML body never refers to is shown as an attachment.
    bool converted = false;
    bool convertedOk = false;
    QString html;
    for (ReaderAttachment& part : m_attachments) {
        if (!part.IsInline() || IsPictureAttachment(part))
            continue;
        // The body is converted at most once, and only if there is an inline part that is not a
        // picture. When the conversion fails, each such part is turned into an attachment, so none
        // is left out of sight.
        if (!converted) {
            converted = true;
            QString charset;
            CEmailHelperClient helper;
            convertedOk = helper.ConvertBodyToHtml(m_details.sRawHeader, m_details.Body.GetText(), html, charset);
            html = html.toLower();
        }
        if (!convertedOk || part.contentId.isEmpty() || !html.contains(part.contentId.toLower())) {
            // With ordinary 2 and total 3, an unreferenced inline part raises ordinary to 3. The
            // two then match, and this difference no longer asks for a rebuild.
            part.type = 0;
            ++ordinary;
        }
    }
    // Comes after the loop, since that may have changed the type of some parts.
    const std::vector<int> shown = ShownAttachmentIndexes(m_attachments);
    if (!shown.empty()) {
        QStringList names;
        for (int index : shown)
            names << m_attachments[size_t(index)].fileName;
        m_attachmentsButton->SetTooltipText(names.join(QStringLiteral(", ")));
    }
    m_attachmentsButton->setText(QStringLiteral("%1 %2").arg(LangLine(kLangAttachments)).arg(shown.size()));
    m_attachmentsButton->setEnabled(!shown.empty());
    bool outsidePicture = false;
    if (ReaderViewOptions::Load().showPictures)
        outsidePicture = std::any_of(m_attachments.begin(), m_attachments.end(), [](const ReaderAttachment& part) {
            return !part.IsInline() && IsPictureAttachment(part);
        });
    // A nonzero lParam means the parts were extracted in the window and no preview exists yet.
    // Otherwise the worker has supplied one, and only the HTML view is rebuilt, when inline parts
    // remain or when pictures outside the body are to be shown.
    if (lParam != 0)
        RebuildAndShowPreview();
    else if (m_viewType == kViewHtml && (total != ordinary || outsidePicture))
        RebuildAndShowPreview();
    UpdateWindowCaption();
    return 0;
}

void CEmailViewMessage::UpdateWindowCaption()
{
    // Passing both values to one arg() call fills the places in a single pass, so a "%2" inside
    // the sender's name is not replaced by the subject.
    setWindowTitle(QStringLiteral("%1 ,\"%2\"").arg(m_details.sFrom, m_details.sSubject));
}

// Writes the preview file for the given view type and returns its path without showing it. Events
// are processed while it waits for the worker, so other handlers of this window can run before it
// returns.
QString CEmailViewMessage::BuildPreview(int viewType)
{
    const CBusyCursor busy(this);
    // The worker's first preview is written to the same folder: it goes first.
    while (m_extraction && m_extraction->IsWritingPreview()) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    // Makes a worker preview that is still waiting in the event queue outdated, so event() will
    // not show it over the one built here.
    ++m_previewGeneration;
    m_charset.clear();
    PreviewRequest request;
    request.viewType = viewType;
    request.folder = m_tempFolder;
    request.message = &m_details;
    // Until the parts have arrived they belong to the extraction.
    request.attachments = m_attachmentsKnown ? &m_attachments : nullptr;
    request.ownSentMessage = m_bOwnSentMessage != FALSE;
    PreviewFileHooks hooks;
    hooks.pumpMessages = [] { QCoreApplication::processEvents(); };
    hooks.stopNavigation = [this] { m_preview->stop(); };
    const PreviewResult result = BuildPreviewFile(request, hooks);
    TakePreviewResult(result);
    return result.path;
}

void CEmailViewMessage::TakePreviewResult(const PreviewResult& result)
{
    m_charset = result.charset;
    m_shownPreviewIsHtml = result.html;
    // Starting a timer that is already running restarts it, so a pending one-second retry for the
    // previous page gives way to the short first interval.
    if (result.armCharsetTimer)
        StartTimer(CHARSET_TIMER, kCharsetFirstMs);
}

void CEmailViewMessage::ShowBuiltPreview(const PreviewResult& result)
{
    TakePreviewResult(result);
    NavigatePreview(result.path);
}

void CEmailViewMessage::RebuildAndShowPreview()
{
    NavigatePreview(BuildPreview(m_viewType));
}

void CEmailViewMessage::NavigatePreview(const QString& path)
{
    m_shownPreview = path;
    m_preview->Navigate(path);
}

// Reloads the page in the message's charset when the browser has chosen another. Having stopped
// its timer, it runs again only if the browser had no answer yet or a new preview arms it.
void CEmailViewMessage::OnCharsetTimer()
{
    if (!ReaderViewOptions::Load().adjustCharset)
        return;
    StopTimer(CHARSET_TIMER);
    // The preview result may come without a charset; the plain-text conversion is then run for the
    // charset alone and its text is thrown away.
    if (m_charset.isEmpty()) {
        QString text;
        CEmailHelperClient helper;
        helper.ConvertBodyToPlainText(m_details.sRawHeader, m_details.Body.GetText(), text, m_charset);
    }
    const QString documentCharset = m_preview->DocumentCharset();
    if (documentCharset.isEmpty()) {
        StartTimer(CHARSET_TIMER, kCharsetRetryMs);
        return;
    }
    // Case is ignored: "UTF-8" and "utf-8" count as equal, while "iso-8859-2" against
    // "windows-1252" causes a reload.
    if (!m_charset.isEmpty() && documentCharset.toLower() != m_charset.toLower())
        m_preview->ReloadInCharset(m_charset);
}

void CEmailViewMessage::OnAccountTimer()
{
    if (m_nAccount < 0)
        return;
    const bool busy = AccountBusy();
    m_previous->setEnabled(!busy);
    m_next->setEnabled(!busy);
    // Delete stays off once the message is deleted, even when the account becomes idle again.
    m_delete->setEnabled(!busy && !m_bDeleted);
}

void CEmailViewMessage::OnSpinnerTimer()
{
    // The shared counter runs on and the remainder picks the glyph: turns 0 to 3 show the four in
    // order and turn 4 starts over with the first.
    const char* glyph = kSpinnerGlyphs[g_spinnerTurn++ % 4];
    m_attachmentsButton->setText(QStringLiteral("%1   %2").arg(LangLine(kLangPleaseWait), QString::fromLatin1(glyph)));
    setCursor(Qt::BusyCursor);
}

void CEmailViewMessage::StartTimer(int id, int milliseconds)
{
    m_timers[size_t(id)].start(milliseconds);
}

void CEmailViewMessage::StopTimer(int id)
{
    m_timers[size_t(id)].stop();
}

bool CEmailViewMessage::IsTimerActive(int id) const
{
    return id > 0 && id < int(m_timers.size()) && m_timers[size_t(id)].isActive();
}

// For a short message no worker is created, so m_extraction is null and the answer is false.
bool CEmailViewMessage::ExtractionRunning() const
{
    return m_extraction && m_extraction->IsRunning();
}

// A negative index or an account that cannot be found counts as not busy.
bool CEmailViewMessage::AccountBusy() const
{
    EmailAccountSettings account;
    return m_nAccount >= 0 && TheAccountList().GetAccount(m_nAccount, account) && account.bBusy;
}

// Refuses commands until more than COMMAND_GUARD_MS have passed since OnInitDialog finished.
bool CEmailViewMessage::CommandAllowed() const
{
    return m_opened && Clock::TickMs() - m_openedTicks > COMMAND_GUARD_MS;
}

QPushButton* CEmailViewMessage::Button(int id) const
{
    return findChild<QPushButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

// Compares in lower case and with forward slashes, so "D:\Email Messages\CV_Sent\5.eml" becomes
// "d:/email messages/cv_sent/5.eml" and matches. The result is also kept for the read receipt and
// the previews.
BOOL CEmailViewMessage::CheckSentFolderPath(const QString& path)
{
    QString lower = path.toLower();
    lower.replace(QLatin1Char('\\'), QLatin1Char('/'));
    m_bOwnSentMessage = lower.contains(QStringLiteral("/email messages/cv_sent/")) ? TRUE : FALSE;
    return m_bOwnSentMessage;
}

// The leading :: selects the free function of the same name; without it the lookup would stop at
// this member.
void CEmailViewMessage::MarkServerMessageAnswered(BOOL replied)
{
    ::MarkServerMessageAnswered(TheEmailData(), m_nAccount, m_nMessage, m_strUidl, replied);
}

void CEmailViewMessage::FillViewTypeMenu(BCMenu& menu) const
{
    const ReaderViewOptions options = ReaderViewOptions::Load();
    for (size_t i = 0; i < std::size(kViewCommands); ++i)
        menu.AppendODMenu(LangLine(kViewLines[i]), kViews[i] == m_viewType ? MF_CHECKED : MF_UNCHECKED,
                          kViewCommands[i]);
    menu.AppendODMenu(QString(), MF_SEPARATOR, 0);
    for (size_t i = 0; i < std::size(kSwitchCommands); ++i) {
        const int command = int(kSwitchCommands[i]);
        menu.AppendODMenu(LangLine(kSwitchLines[i]),
                          (options.IsChecked(command) ? MF_CHECKED : MF_UNCHECKED) |
                              (options.IsEnabled(command) ? MF_ENABLED : MF_GRAYED),
                          UINT(command));
    }
}

void CEmailViewMessage::ShowViewTypeMenu()
{
    BCMenu menu(this);
    FillViewTypeMenu(menu);
    const QPoint at = m_viewTypeButton->mapToGlobal(QPoint(0, m_viewTypeButton->height()));
    // TPM_RETURNCMD makes the call return the chosen command instead of sending it; 0 means that
    // nothing was chosen.
    const UINT command = menu.TrackPopupMenu(TPM_RETURNCMD, at.x(), at.y(), 0);
    if (command != 0)
        OnViewTypeCommand(command);
    m_preview->setFocus();
}

// Applies one menu choice. The image switches renew the content policy of both browser views
// first, so that a rebuild which follows loads its page under the new policy.
void CEmailViewMessage::OnViewTypeCommand(UINT command)
{
    ReaderViewOptions options = ReaderViewOptions::Load();
    const bool rebuild = options.ApplyMenuCommand(int(command));
    if (command == kCommandBlockImages || command == kCommandAllowOnlineImages) {
        ApplyReaderContentPolicy(*m_preview);
        if (m_printView)
            ApplyReaderContentPolicy(*m_printView);
    }
    // Without a rebuild the view type is neither stored nor taken over, and the page shown stays
    // as it is.
    if (!rebuild)
        return;
    options.StoreViewType();
    m_viewType = options.viewType;
    RebuildAndShowPreview();
}

// Prints through a hidden second browser, so the visible preview keeps its page. Returns FALSE
// when the print file cannot be built or the page is not complete within 5000 ms.
BOOL CEmailViewMessage::PrintMessage()
{
    // Created on first use and kept for later printing; OnViewTypeCommand keeps its content policy
    // up to date from then on.
    if (!m_printView) {
        m_printView = new CWebBrowser2(this);
        m_printView->setObjectName(QStringLiteral("1167"));
        m_printView->hide();
        ApplyReaderContentPolicy(*m_printView);
    }
    QString printPath;
    // Uses the kind and charset of the preview last taken over, so the printout follows what the
    // reader shows. The charset may have been filled in later by OnCharsetTimer.
    if (!BuildPrintFile(m_tempFolder, m_shownPreviewIsHtml, m_details, m_charset, printPath))
        return FALSE;
    m_printView->Navigate(printPath);
    // At most 100 looks, 50 ms apart, for the document to be complete.
    if (!m_printView->WaitUntilComplete(100 * 50))
        return FALSE;
    m_printView->PrintPreview();
    return TRUE;
}
