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

namespace {
QString PageCaption(QWidget* page, const QString& caption)
{
    if (caption.isEmpty())
        if (auto* resizable = qobject_cast<CResizablePage*>(page))
            return resizable->GetCaption();
    return caption;
}
} // namespace

int CResizableSheet::AddPage(QWidget* page, const QString& caption, const QIcon& icon)
{
    return m_tabs->addTab(page, icon, PageCaption(page, caption));
}

int CResizableSheet::InsertPage(int index, QWidget* page, const QString& caption, const QIcon& icon)
{
    if (m_tabs->count() == 0)
        return AddPage(page, caption, icon);
    // The shown page stays shown: it is neither left nor shown again.
    const QSignalBlocker blocker(m_tabs);
    const int inserted = m_tabs->insertTab(index, page, icon, PageCaption(page, caption));
    m_activeIndex = m_tabs->currentIndex();
    return inserted;
}

void CResizableSheet::RemovePage(int index)
{
    if (index == m_tabs->currentIndex()) {
        // The page going away is not told that it is left.
        m_activeIndex = -1;
        m_tabs->removeTab(index);
        return;
    }
    const QSignalBlocker blocker(m_tabs);
    m_tabs->removeTab(index);
    m_activeIndex = m_tabs->currentIndex();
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
