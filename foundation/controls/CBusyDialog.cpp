/*
 * Builds a modeless wait window around a shared socket, then starts the busy bar and a one-second
 * timer. The timer counts down in the Cancel button, and reject() does nothing until the count is
 * over; after that it cancels the socket and hides the window.
 */
#include "foundation/controls/CBusyDialog.h"

#include "foundation/CTimeOutSocket.h"
#include "foundation/HostLanguageText.h"
#include "foundation/controls/CKCBusyProgressCtrl.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CBusyDialog::CBusyDialog(std::shared_ptr<CTimeOutSocket> socket, const QString& caption, QWidget* parent)
    : QDialog(parent)
    , m_socket(std::move(socket))
    , m_text(new QLabel(u"$1539 Please stand by..."_qs, this))
    , m_busy(new CKCBusyProgressCtrl(this))
    , m_cancel(new QPushButton(u"$51 Cancel"_qs, this))
{
    setObjectName(QString::number(IDD));
    setModal(false);
    m_busy->setObjectName(QString::number(IDC_BUSY));
    m_cancel->setObjectName(u"IDCANCEL"_qs);
    m_cancel->setEnabled(false);
    connect(m_cancel, &QPushButton::clicked, this, &CBusyDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_busy);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);

    setWindowTitle(caption);
    m_busy->SetNumBlocks(20);
    m_busy->Start();
    // This must come before the button text is saved, or each tick would bring the "$51" reference
    // back.
    HostLanguageText::TranslateWindow(static_cast<QWidget*>(this));
    // The translated button text ("&Cancel") carries the countdown.
    m_cancelText = m_cancel->text();
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &CBusyDialog::OnTimer);
    m_timer.start();
}

CBusyDialog::~CBusyDialog()
{
    m_timer.stop();
    m_busy->Stop();
}

void CBusyDialog::OnTimer()
{
    // From 60, the first tick shows [59] and the sixtieth [0]; the tick after that enables the
    // button.
    if (m_countdown - 1 >= 0) {
        --m_countdown;
        m_cancel->setText(QStringLiteral("%1 [%2]").arg(m_cancelText).arg(m_countdown));
        return;
    }
    m_timer.stop();
    m_cancel->setEnabled(true);
    m_cancel->setText(m_cancelText);
}

void CBusyDialog::reject()
{
    // Escape and the close box count only once Cancel is usable.
    if (!m_cancel->isEnabled())
        return;
    if (m_socket)
        m_socket->Cancel();
    // QDialog::reject() is not called, so neither rejected() nor finished() is emitted.
    hide();
}
