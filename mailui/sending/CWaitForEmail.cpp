#include "mailui/sending/CWaitForEmail.h"

#include "foundation/HostMessages.h"
#include "foundation/LangLine.h"
#include "mail/smtp/WaitProgressInfo.h"
#include "mailui/sending/SendAnimation.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

namespace {
constexpr int kLangCaption = 143;
constexpr int kLangSending = 1281;
constexpr int kLangAborting = 525;

QString OrDefault(const QString& text, const QString& fallback)
{
    return text.isEmpty() ? fallback : text;
}

QLabel* GreyLine(QWidget* parent, const QString& id, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setObjectName(id);
    label->setAlignment(alignment);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
    label->setPalette(palette);
    return label;
}
} // namespace

CWaitForEmail::CWaitForEmail(BOOL showCancel, QWidget* parent)
    : CResizableDialog(parent)
    , m_bShowCancel(showCancel)
{
    setObjectName(QStringLiteral("161"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    EnablePlacement(QStringLiteral("POS_WaitDlg"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);

    auto* layout = new QGridLayout(this);
    m_animation = new SendAnimation(this);
    layout->addWidget(m_animation, 0, 0, 1, 2, Qt::AlignHCenter);
    m_upper = GreyLine(this, QStringLiteral("1181"), Qt::AlignCenter);
    QFont large = m_upper->font();
    large.setPointSizeF(large.pointSizeF() * 1.4);
    large.setBold(true);
    m_upper->setFont(large);
    layout->addWidget(m_upper, 1, 0, 1, 2);
    m_lower = GreyLine(this, QStringLiteral("1195"), Qt::AlignCenter);
    layout->addWidget(m_lower, 2, 0, 1, 2);
    m_small = GreyLine(this, QStringLiteral("1446"), Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_small, 3, 0, 1, 2);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("1229"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar, 4, 0, 1, 2);
    m_cancel = new QPushButton(QStringLiteral("$51 Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("3"));
    m_cancel->setAutoDefault(false);
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    m_window.SetObject(this);
}

CWaitForEmail::~CWaitForEmail() = default;

void CWaitForEmail::OnInitDialog()
{
    auto* layout = static_cast<QGridLayout*>(this->layout());
    if (m_bShowCancel) {
        // The bar and the small line end where the button begins.
        layout->removeWidget(m_small);
        layout->removeWidget(m_bar);
        layout->addWidget(m_small, 3, 0);
        layout->addWidget(m_bar, 4, 0);
        layout->addWidget(m_cancel, 3, 1, 2, 1);
        layout->setColumnStretch(0, 1);
        m_cancel->show();
    }
    const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_MessageBoxInformation)
                                                           : QApplication::windowIcon();
    setWindowIcon(icon);
    setWindowTitle(OrDefault(LangLine(kLangCaption), QStringLiteral("Wait for mail check to be completed.")));
    m_animation->Play();
    resize(qMax(width(), 440), height());
}

void CWaitForEmail::SetTexts(const QString& detail, const QString& main, const QString& caption)
{
    if (!caption.isEmpty())
        setWindowTitle(caption);
    if (m_upper->text() != main)
        m_upper->setText(main);
    if (m_lower->text() != detail)
        m_lower->setText(detail);
}

void CWaitForEmail::SetProgress(int percent)
{
    m_bar->setValue(qBound(0, percent, 100));
}

void CWaitForEmail::SetSendingState(const QString& caption)
{
    m_bSending = TRUE;
    m_upper->setText(OrDefault(LangLine(kLangSending), QStringLiteral("Sending message...")));
    if (!caption.isEmpty())
        setWindowTitle(caption);
}

void CWaitForEmail::OnCancel()
{
    if (!m_bSending) {
        m_animation->Stop();
        EndDialog(IDCANCEL);
        return;
    }
    if (m_bCancelled)
        return;
    m_bCancelled = TRUE;
    m_upper->setText(OrDefault(LangLine(kLangAborting), QStringLiteral("ABORTING...")));
    emit CancelRequested();
}

LRESULT CWaitForEmail::OnMessage(UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_WAIT_PROGRESS)
        return 0;
    if (const auto* info = reinterpret_cast<const WAIT_PROGRESS_INFO*>(wParam)) {
        if (m_lower->text() != info->text)
            m_lower->setText(info->text);
        SetProgress(info->percent);
    }
    return m_bCancelled;
}
