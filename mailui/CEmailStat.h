#pragma once
// "Some statistics": the number of listed messages, unread and spam-marked ones, and their
// total size on the servers over the configured accounts.
#include <QDialog>

class EMAILDATA;
class QLabel;

class CEmailStat : public QDialog {
    Q_OBJECT
public:
    CEmailStat(EMAILDATA& messages, int accountCount, QWidget* parent = nullptr);

    QString Total() const { return m_total; }
    QString Unread() const { return m_unread; }
    QString Spam() const { return m_spam; }
    QString Size() const { return m_size; }

    // The sizes of the first accountCount lists in kb, summed in double precision so that
    // large mailboxes keep every message's share.
    static double TotalSizeKb(EMAILDATA& messages, int accountCount);

private:
    QString m_total;
    QString m_unread;
    QString m_spam;
    QString m_size;
};
