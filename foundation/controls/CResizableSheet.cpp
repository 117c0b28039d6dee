#include "foundation/controls/CResizableSheet.h"

#include "foundation/controls/CResizablePage.h"

#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

CResizableSheet::CResizableSheet(const QString& caption, QWidget* parent)
    : CResizableDialog(parent)
    , m_tabs(new QTabWidget(this))
    , m_layout(new QVBoxLayout(this))
{
    setWindowTitle(caption);
    m_tabs->setUsesScrollButtons(true);
    // The tab bar's scroll arrows show pictures only; they get words from the language
    // file like every other button of the sheet, and tell screen readers those words.
    // They are for the mouse (the keys move through the tabs themselves), so they take no
    // focus and no accelerator letter.
    for (QToolButton* arrow : m_tabs->tabBar()->findChildren<QToolButton*>()) {
        arrow->setFocusPolicy(Qt::NoFocus);
        const bool left = arrow->objectName() == QLatin1String("ScrollLeftButton");
        arrow->setText(left ? QStringLiteral("$9220 Scroll the tabs left") : QStringLiteral("$9221 Scroll the tabs right"));
        arrow->setAccessibleName(QString());
    }
    m_layout->addWidget(m_tabs, 1);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CResizableSheet::OnTabChanged);
}

int CResizableSheet::AddPage(QWidget* page, const QString& caption, const QIcon& icon)
{
    QString text = caption;
    if (text.isEmpty())
        if (auto* resizable = qobject_cast<CResizablePage*>(page))
            text = resizable->GetCaption();
    return m_tabs->addTab(page, icon, text);
}

void CResizableSheet::RemovePage(int index)
{
    m_tabs->removeTab(index);
}

int CResizableSheet::GetPageCount() const
{
    return m_tabs->count();
}

int CResizableSheet::GetActiveIndex() const
{
    return m_tabs->currentIndex();
}

QWidget* CResizableSheet::GetPage(int index) const
{
    return m_tabs->widget(index);
}

QWidget* CResizableSheet::GetActivePage() const
{
    return m_tabs->currentWidget();
}

BOOL CResizableSheet::SetActivePage(int index)
{
    if (index < 0 || index >= m_tabs->count())
        return FALSE;
    m_tabs->setCurrentIndex(index);
    return m_tabs->currentIndex() == index ? TRUE : FALSE;
}

void CResizableSheet::SetMultilineTabs(bool multiline)
{
    m_tabs->setUsesScrollButtons(!multiline);
}

void CResizableSheet::OnTabChanged(int index)
{
    if (auto* leaving = qobject_cast<CResizablePage*>(m_tabs->widget(m_activeIndex));
        leaving != nullptr && index != m_activeIndex && !leaving->OnKillActive()) {
        const QSignalBlocker blocker(m_tabs);
        m_tabs->setCurrentIndex(m_activeIndex);
        return;
    }
    m_activeIndex = index;
    if (auto* entering = qobject_cast<CResizablePage*>(m_tabs->widget(index)))
        entering->OnSetActive();
    emit ActivePageChanged(index);
}
