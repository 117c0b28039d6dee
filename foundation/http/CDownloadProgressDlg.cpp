/*
 * Builds the window from three child widgets and has its texts translated. The download pushes
 * status and progress in through the setters, and the getters read the widgets back, so no second
 * copy of either is kept.
 */
#include "foundation/http/CDownloadProgressDlg.h"

#include "foundation/HostLanguageText.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CDownloadProgressDlg::CDownloadProgressDlg(QWidget* parent)
    : QDialog(parent)
    , m_status(new QLabel(u"$1096 Connecting to host..."_qs, this))
    , m_progress(new QProgressBar(this))
    , m_cancel(new QPushButton(u"$51 Cancel"_qs, this))
{
    setObjectName(QString::number(IDD));
    setWindowTitle(u"$524 Please wait..."_qs);
    setModal(false);
    m_status->setObjectName(QString::number(IDC_STATUS));
    // Server and error texts are shown as they are, never as markup.
    m_status->setTextFormat(Qt::PlainText);
    // Long status lines (an error text) must not widen the window.
    m_status->setMinimumWidth(320);
    m_status->setWordWrap(true);
    m_progress->setObjectName(QString::number(IDC_PROGRESS));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_cancel->setObjectName(u"IDCANCEL"_qs);
    connect(m_cancel, &QPushButton::clicked, this, &CDownloadProgressDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    // Must come last, when the children and their texts exist. The number after the dollar sign is
    // the language line, as 1096 is in CWebGrab.
    HostLanguageText::TranslateWindow(static_cast<QWidget*>(this));
}

void CDownloadProgressDlg::SetStatusText(const QString& text)
{
    m_status->setText(text);
    // Painted at once, as setText() alone waits for the event loop, which a running download may
    // hold up.
    m_status->repaint();
}

void CDownloadProgressDlg::SetProgress(int percent)
{
    // The bar ignores values outside its range of 0 to 100.
    m_progress->setValue(percent);
}

QString CDownloadProgressDlg::StatusText() const
{
    return m_status->text();
}

int CDownloadProgressDlg::Progress() const
{
    return m_progress->value();
}

void CDownloadProgressDlg::reject()
{
    // Just hides, so neither finished() nor rejected() is emitted.
    hide();
}
