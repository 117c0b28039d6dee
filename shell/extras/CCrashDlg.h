#pragma once
// Shown at start when the program crashed during its last run: offers to mail the crash
// report, with an optional comment and reply address, to the program's maker. The report
// leaves through the SMTP server of the account whose address is chosen (else the first
// account that has one); when it cannot be sent it can be saved to a file instead. The user
// can look at the data first; nothing leaves the machine before OK. The crash file and its
// viewing copy are deleted when the dialog closes, whatever closed it.
#include "platform/WinTypes.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

class EmailAccountSettings;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;

class CCrashDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr char BUILD_TAG[] = "FU";

    // crashFile: the crash handler's report of the last run.
    explicit CCrashDlg(const QString& crashFile, QWidget* parent = nullptr);

    int DoModal();
    void done(int result) override;

    // The report: "Buffer Error: <last string error>\r\n\r\n" when there was one, then the
    // crash file's bytes.
    static QByteArray ComposeReport(const QByteArray& crashFile, const QString& lastStringError);
    // The comment as sent: CR LF after a non-empty comment, then the build tag.
    static QString TaggedComment(const QString& comment);
    // The mail's body as it will leave: the comment, the reply address and the report.
    static QString MessageBody(const QString& taggedComment, const QString& email, const QByteArray& report);
    // The account that sends: the one with that address and an SMTP server, else the first
    // with an SMTP server; FALSE when there is none.
    static BOOL ChooseSendingAccount(const QString& email, EmailAccountSettings& account);

    QString ViewCopyPath() const { return m_crashFile + QStringLiteral(".txt"); }

private:
    void OnInitDialog();
    void OnShowCrashToggled();
    void OnShowData();
    void OnOK();
    // The body from the crash file and the dialog's texts; FALSE when the file cannot be read.
    BOOL BuildMessageBody(QString& body) const;
    // Sends the body; on failure (or without an account) offers to save it. TRUE when the
    // report was sent or saved.
    BOOL DeliverOrSave(const QString& body);
    BOOL SendReport(const EmailAccountSettings& account, const QString& body, QString& failure);
    BOOL OfferToSave(const QString& question, const QString& body);

    QString m_crashFile;
    QPlainTextEdit* m_comment;
    QComboBox* m_email;
    QCheckBox* m_dontShow;
};
