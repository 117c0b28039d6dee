/*
 * Joins a comment, a reply address and the last run's crash file into one text and sends it by
 * SMTP, or saves it when no account can send or the send fails. OnShowData and OnOK both take the
 * text from BuildMessageBody, so the user sees what would be mailed. OnOK passes it to
 * DeliverOrSave, which picks an account, calls SendReport and falls back on OfferToSave. Closing
 * ends in done(), which deletes the crash file, so everything that reads the file has to run
 * before that.
 */
#include "shell/extras/CCrashDlg.h"

#include "foundation/CLang.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/ApplicationServices.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/smtp/SmtpSession.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "shell/extras/CPluginInfoView.h"
#include "shell/extras/MakerAddresses.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <thread>

namespace {
constexpr int kLangInfo = 404;
constexpr int kLangThanks = 823;
constexpr int kLangSendFailed = 9250;
constexpr int kLangNoAccount = 9251;
constexpr int kLangSaveCaption = 9252;
constexpr int kLangSaveFailed = 9253;
constexpr LPCWSTR kLastStringError = u"#Stat_LastStrOpError";

QString MainText(LPCWSTR name)
{
    return GetRegString(name, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}
} // namespace

CCrashDlg::CCrashDlg(const QString& crashFile, QWidget* parent)
    : QDialog(parent)
    , m_crashFile(crashFile)
{
    setObjectName(QStringLiteral("CCrashDlg"));
    auto* intro = new QLabel(QStringLiteral("$820 Calvoro crashed during its last run."), this);
    intro->setWordWrap(true);
    auto* comments = new QGroupBox(QStringLiteral("$821 User comments (optional):"), this);
    m_comment = new QPlainTextEdit(comments);
    m_comment->setObjectName(QStringLiteral("1508"));
    auto* commentsLayout = new QVBoxLayout(comments);
    commentsLayout->addWidget(m_comment);
    auto* askAddress = new QLabel(QStringLiteral("$824 Your e-mail address (optional):"), this);
    askAddress->setWordWrap(true);
    m_email = new QComboBox(this);
    m_email->setObjectName(QStringLiteral("1217"));
    m_email->setEditable(true);
    // Enter in the box must not add the typed address to the list of account addresses.
    m_email->setInsertPolicy(QComboBox::NoInsert);
    m_dontShow = new QCheckBox(QStringLiteral("$427 Do not show me this message again"), this);
    m_dontShow->setObjectName(QStringLiteral("1440"));
    auto* ok = new QPushButton(QStringLiteral("$50 OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* showData = new QPushButton(QStringLiteral("$822 Show data to send"), this);
    showData->setObjectName(QStringLiteral("1264"));
    auto* cancel = new QPushButton(QStringLiteral("$51 Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(showData);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(comments, 1);
    layout->addWidget(askAddress);
    layout->addWidget(m_email);
    layout->addWidget(m_dontShow);
    layout->addLayout(buttons);
    resize(460, 400);

    connect(ok, &QPushButton::clicked, this, &CCrashDlg::OnOK);
    connect(showData, &QPushButton::clicked, this, &CCrashDlg::OnShowData);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // clicked, unlike toggled, comes only from the user, so a setChecked in code would write
    // nothing.
    connect(m_dontShow, &QCheckBox::clicked, this, &CCrashDlg::OnShowCrashToggled);
    OnInitDialog();
}

int CCrashDlg::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CCrashDlg::OnInitDialog()
{
    // The dialog comes before the program has loaded its language.
    const QString language = MainText(u"szLanguagePath");
    if (QFileInfo::exists(language))
        GetAppLang().Load(language);
    // Has to follow the load above and the creation of the controls, which is why the constructor
    // calls OnInitDialog last.
    GetAppLang().TranslateWindow(this);
    setWindowTitle(QStringLiteral("Calvoro"));

    ReloadAccountList(FALSE);
    // Row 0 is the empty address, the choice when nothing fits. With two accounts the rows are 0
    // to 2: a stored address equal to the second account's selects row 2, one that matches no
    // account selects row 0.
    m_email->addItem(QString());
    for (const EmailAccountSettings& account : TheAccountList().Copy())
        m_email->addItem(account.sEmail);
    const QString stored = MainText(u"Crash_email");
    const int index = stored.isEmpty() ? -1 : m_email->findText(stored, Qt::MatchExactly);
    m_email->setCurrentIndex(index >= 0 ? index : 0);
}

void CCrashDlg::OnShowCrashToggled()
{
    // Ticked stores 0, unticked 1. It is written at once, so Cancel does not take it back.
    WriteRegDword(u"ShowCrash", m_dontShow->isChecked() ? 0 : 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

QByteArray CCrashDlg::ComposeReport(const QByteArray& crashFile, const QString& lastStringError)
{
    QByteArray report;
    // The prefix is encoded in the system code page because MessageBody decodes the whole report
    // from that code page.
    if (!lastStringError.isEmpty())
        report = QByteArray("Buffer Error: ") + QByteArray::fromStdString(ToSystemCodePage(lastStringError)) + "\r\n\r\n";
    return report + crashFile;
}

QString CCrashDlg::TaggedComment(const QString& comment)
{
    return comment.isEmpty() ? QString::fromLatin1(BUILD_TAG) : comment + QStringLiteral("\r\n") + QString::fromLatin1(BUILD_TAG);
}

QString CCrashDlg::MessageBody(const QString& taggedComment, const QString& email, const QByteArray& report)
{
    // A mail may carry no NUL and no other control byte: those of a binary crash file are
    // written as "\xNN", so that they arrive and show as they were.
    QString text;
    for (const char byte : report) {
        // Without the cast a byte such as 0xE9 would be negative where char is signed, count as
        // below 0x20 and be escaped. Byte 0x0B becomes "\x0B": "b" is padded to "0b", then put in
        // capitals. CR, LF and tab pass unchanged.
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x20 && byte != '\r' && byte != '\n' && byte != '\t')
            text += QStringLiteral("\\x") + QString::number(value, 16).rightJustified(2, u'0').toUpper();
        else
            text += FromSystemCodePage(std::string_view(&byte, 1));
    }
    // One arg call with three values fills the places in a single pass. Chained calls would also
    // replace a "%2" that happens to stand in the comment or the report.
    return QStringLiteral("User comments:\r\n%1\r\n\r\nE-mail: %2\r\n\r\n%3").arg(taggedComment, email, text);
}

BOOL CCrashDlg::ChooseSendingAccount(const QString& email, EmailAccountSettings& account)
{
    // The copy has to live until the end of the function, since first points into it.
    const std::vector<EmailAccountSettings> accounts = TheAccountList().Copy();
    const EmailAccountSettings* first = nullptr;
    for (const EmailAccountSettings& candidate : accounts) {
        // An account without a server is passed over even when its address matches. With A (no
        // server), B and C, asking for C gives C, while asking for A gives B.
        if (candidate.sSMTPserver.trimmed().isEmpty())
            continue;
        if (!email.isEmpty() && candidate.sEmail.compare(email, Qt::CaseInsensitive) == 0) {
            account = candidate;
            return TRUE;
        }
        if (!first)
            first = &candidate;
    }
    if (!first)
        return FALSE;
    account = *first;
    return TRUE;
}

BOOL CCrashDlg::BuildMessageBody(QString& body) const
{
    QFile file(m_crashFile);
    // An unreadable crash file stops both users of this method: OnShowData shows nothing, and OnOK
    // closes without sending and keeps the stored string error.
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    const QByteArray report = ComposeReport(file.readAll(), MainText(kLastStringError));
    body = MessageBody(TaggedComment(m_comment->toPlainText()), m_email->currentText().trimmed(), report);
    return TRUE;
}

void CCrashDlg::OnShowData()
{
    QString body;
    if (!BuildMessageBody(body))
        return;
    // The copy shows the mail exactly as OK would send it.
    QSaveFile copy(ViewCopyPath());
    // CPluginInfoView reads a file without a UTF-8 mark in the system code page, so the copy is
    // written in it. Its ".txt" ending makes the viewer show it as text. QSaveFile puts the file
    // in place only at commit, so the viewer must open after that.
    const QByteArray bytes = QByteArray::fromStdString(ToSystemCodePage(body));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.commit())
        return;
    CPluginInfoView view(ViewCopyPath(), LangLine(kLangInfo), QIcon(), this);
    view.DoModal();
}

void CCrashDlg::OnOK()
{
    const QString email = m_email->currentText().trimmed();
    // Stored before the send, so the address is remembered for the next dialog even if the report
    // goes nowhere.
    WriteRegString(u"Crash_email", email, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    QString body;
    if (BuildMessageBody(body) && DeliverOrSave(body))
        // Kept until the report has gone somewhere, so that a failed send loses nothing.
        WriteRegString(kLastStringError, QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // Closes in every case, also after a refused or failed save; done() then deletes the crash
    // file.
    accept();
}

BOOL CCrashDlg::DeliverOrSave(const QString& body)
{
    EmailAccountSettings account;
    if (!ChooseSendingAccount(m_email->currentText().trimmed(), account))
        return OfferToSave(LangLine(kLangNoAccount), body);
    QString failure;
    // After a failed send the result is that of the save: TRUE once the file is written, FALSE if
    // the user declines.
    if (!SendReport(account, body, failure))
        return OfferToSave(LangLine(kLangSendFailed).replace(QStringLiteral("%s"), failure), body);
    // An empty language line only drops the thanks; the report still counts as sent.
    if (!LangLine(kLangThanks).isEmpty())
        DialogService::MessageBox(LangLine(kLangThanks), windowTitle(), MB_OK | MB_ICONINFORMATION);
    return TRUE;
}

BOOL CCrashDlg::SendReport(const EmailAccountSettings& account, const QString& body, QString& failure)
{
    const EmailAddressPair sender(account.sEmail, account.sUserName);
    // Read here, before the thread starts, because widgets may be used only from the GUI thread.
    const QString replyTo = m_email->currentText().trimmed();
    const QString subject = QStringLiteral("%1 crash report").arg(QGuiApplication::applicationDisplayName());
    SmtpSession session;
    int sent = 0;
    // The dialogue runs beside the window's loop, so the window keeps painting meanwhile.
    QEventLoop wait;
    // The lambda works on this function's locals by reference, so the thread must be joined before
    // any return.
    std::thread sender_thread([&] {
        sent = session.SendMail(nullptr, nullptr, sender, MakerMailAddress(), QString(), QString(), subject, body,
                                account.sSMTPserver, 0, account.SMTPAuthentication_enable,
                                account.SMTPAuthentication_user, account.SMTP_passwd,
                                EmailAddressPair(replyTo.contains(u'@') ? replyTo : QString()), sender, FALSE, TRUE,
                                QStringLiteral("utf-8"), account.iSMTPPort, 0, account.bSMTPUseCRAM_MD5_OK,
                                account.bUseSslForSmtp, QString());
        // Queued, so quit runs in the loop's own thread. A send that ends before exec() has
        // started still stops the loop, because the call waits in the event queue.
        QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The inner loop still delivers input; a disabled window keeps a second OK from starting
    // another send.
    setEnabled(false);
    wait.exec();
    // sent and session are read only after the join, when the thread can no longer change them.
    sender_thread.join();
    setEnabled(true);
    if (sent == 1)
        return TRUE;
    // The server's own words come first; without a reply the text is the failed step followed by
    // the error, such as "step error".
    failure = session.GetLastServerReply().trimmed();
    if (failure.isEmpty())
        failure = QStringLiteral("%1 %2").arg(session.GetFailedStep(), session.GetErrorText()).trimmed();
    return FALSE;
}

// TRUE only after a successful commit. A "no", a cancelled picker and a failed write all give
// FALSE, and OnOK then keeps the stored string error.
BOOL CCrashDlg::OfferToSave(const QString& question, const QString& body)
{
    if (DialogService::MessageBox(question, windowTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return FALSE;
    QFileDialog picker(this, LangLine(kLangSaveCaption));
    picker.setAcceptMode(QFileDialog::AcceptSave);
    picker.setOption(QFileDialog::DontUseNativeDialog);
    picker.selectFile(QStringLiteral("Calvoro crash report.txt"));
    if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty())
        return FALSE;
    const QString path = picker.selectedFiles().constFirst();
    QSaveFile file(path);
    // UTF-8, unlike the viewing copy, so characters outside the system code page survive in the
    // saved report.
    const QByteArray bytes = body.toUtf8();
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return TRUE;
    DialogService::MessageBox(LangLine(kLangSaveFailed).replace(QStringLiteral("%s"), path), windowTitle(),
                              MB_OK | MB_ICONWARNING);
    return FALSE;
}

// accept() and reject() both come through here, so the files go after OK, Cancel and Escape alike.
// The viewing copy exists only after OnShowData; removing a missing file just fails, and the
// result is ignored.
void CCrashDlg::done(int result)
{
    QFile::remove(m_crashFile);
    QFile::remove(ViewCopyPath());
    QDialog::done(result);
}
