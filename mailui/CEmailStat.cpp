/*
 * Shows a fixed snapshot of mail statistics: the constructor reads the figures once, keeps them as
 * text for the getters and puts the same text into selectable labels above an OK button. The
 * message counts come from the mail data object, while the total size is summed here under that
 * object's lock.
 */
#include "mailui/CEmailStat.h"

#include "foundation/LangLine.h"
#include "foundation/controls/CTrackLookButton.h"
#include "mail/accounts/EMAILDATA.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

double CEmailStat::TotalSizeKb(EMAILDATA& messages, int accountCount)
{
    double total = 0;
    std::lock_guard<CCriticalSection> lock(messages.Lock());
    // Keeps the index inside the lists array: a count of -1 visits no list and gives 0, and a
    // count above kLists stops at kLists.
    const int lists = std::clamp(accountCount, 0, EMAILDATA::kLists);
    for (int account = 0; account < lists; ++account) {
        // Dividing as a double keeps fractions, so a 512-byte record adds 0.5 and is not lost.
        for (const MAILDETAILS& record : messages.lists[size_t(account)])
            total += double(record.nSize) / 1024.0;
    }
    return total;
}

CEmailStat::CEmailStat(EMAILDATA& messages, int accountCount, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CEmailStat"));
    setWindowTitle(LangLine(111));
    m_total = QString::number(messages.CountAllMessages());
    m_unread = QString::number(messages.CountMessagesByState(1));
    m_spam = QString::number(messages.CountMessagesByState(0));
    m_size = QString::asprintf("%.2f kb", TotalSizeKb(messages, accountCount));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    static constexpr int kLabelLines[] = {112, 113, 118, 114};
    static constexpr const char* kValueIds[] = {"1060", "1335", "1038", "1337"};
    // The row number ties the label line, object name and value together, so a new row needs an
    // entry in the same place of the three arrays and a higher loop bound.
    const QString* values[] = {&m_total, &m_unread, &m_spam, &m_size};
    for (size_t row = 0; row < 4; ++row) {
        auto* value = new QLabel(*values[row], this);
        value->setObjectName(QString::fromLatin1(kValueIds[row]));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(LangLine(kLabelLines[row]), value);
    }
    layout->addLayout(form);
    auto* ok = new CTrackLookButton(LangLine(50), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->SetIcon(173, 20, 10);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}
