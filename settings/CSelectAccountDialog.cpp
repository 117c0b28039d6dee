/*
 * Lists the e-mail accounts as checkable rows and writes changed checks to the account list and
 * the registry. OnInitDialog places the window and adds the rows unchecked, and a single-shot
 * timer then lets OnShowChecks set the real flags. A later change starts a second timer that ends
 * in OnStoreChecks, which stores the rows in order. Both steps match rows to accounts by position,
 * and m_loading separates changes made by the code from those made by the user.
 */
#include "settings/CSelectAccountDialog.h"

#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CGradientStatic.h"
#include "mail/accounts/EmailAccountList.h"
#include "platform/WideText.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>


namespace {
constexpr int kLangClose = 52;
constexpr int kTimerMs = 100;
const QString kWiderLanguageClose = QStringLiteral("Schlie\u00dfen");
} // namespace

CSelectAccountDialog::CSelectAccountDialog(QWidget* parent)
    : CResizableDialog(parent)
{
    setObjectName(QStringLiteral("CSelectAccountDialog"));
    // A pop-up closes itself (IDCANCEL) when the user clicks anywhere outside it.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setSizeGripEnabled(false);
    auto* caption = new CGradientStatic(QStringLiteral("$1253 Select accounts to check in background:"), this);
    caption->setObjectName(QStringLiteral("1181"));
    caption->SetColours(0x000000, 0xBEBEBE, 0xFFFFFF);
    m_caption = caption;
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QString::number(ID_TREE));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    auto* add = new QPushButton(QStringLiteral("$98 Add new e-mail account"), this);
    add->setObjectName(QString::number(ID_ADD_ACCOUNT));
    add->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(caption);
    layout->addWidget(m_tree, 1);
    layout->addWidget(add);
    resize(260, 200);

    m_showChecks.setSingleShot(true);
    m_showChecks.setInterval(kTimerMs);
    m_storeChecks.setSingleShot(true);
    m_storeChecks.setInterval(kTimerMs);
    connect(&m_showChecks, &QTimer::timeout, this, &CSelectAccountDialog::OnShowChecks);
    connect(&m_storeChecks, &QTimer::timeout, this, &CSelectAccountDialog::OnStoreChecks);
    connect(add, &QPushButton::clicked, this, [this] { EndDialog(RESULT_ADD_ACCOUNT); });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this] {
        // Filling the tree and setting the flags raise itemChanged too; m_loading keeps those from
        // being written back. Starting a running timer restarts it, so quick clicks are folded
        // into one store 100 ms after the last.
        if (!m_loading)
            m_storeChecks.start();
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem* item) {
        // Changing the check raises itemChanged, so a double click is stored along the same path
        // as a click on the box.
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
}

CSelectAccountDialog::~CSelectAccountDialog()
{
    // A click just before the drop-down closed is still stored.
    if (m_storeChecks.isActive())
        OnStoreChecks();
}

void CSelectAccountDialog::OnInitDialog()
{
    // The translated word for Close serves as the language test: the German text switches on the
    // wider layout.
    if (LangLine(kLangClose) == kWiderLanguageClose) {
        resize(width() + kWiderLanguageExtra, height());
        m_tree->setMinimumWidth(m_tree->width() + kWiderLanguageTreeExtra);
        m_caption->setMinimumWidth(m_caption->width() + kWiderLanguageExtra);
    }
    // QRect::bottom() is the last row inside the button, hence the 1: a button at 100 with height
    // 20 ends at 119 and the dialog starts at 120. If that runs off the screen, the dialog moves
    // up until its bottom edge lines up with the button's.
    QPoint at = m_rcAnchor.bottomLeft() + QPoint(0, 1);
    const QScreen* screen = QGuiApplication::screenAt(m_rcAnchor.center());
    if (screen != nullptr && at.y() + height() > screen->availableGeometry().bottom())
        at.setY(m_rcAnchor.bottom() + 1 - height());
    move(at);

    m_loading = true;
    // Row i stands for account i, so sorting or filtering the tree would switch the wrong
    // accounts.
    for (const EmailAccountSettings& account : TheAccountList().Copy()) {
        auto* item = new QTreeWidgetItem(m_tree, {QStringLiteral("%1  (%2)").arg(account.sShortName, account.sEmail)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    m_loading = false;
    m_showChecks.start();
}

void CSelectAccountDialog::OnShowChecks()
{
    m_loading = true;
    const std::vector<EmailAccountSettings> accounts = TheAccountList().Copy();
    // The list is copied afresh and may have another length than when the rows were made, so both
    // counts bound the loop.
    for (int i = 0; i < m_tree->topLevelItemCount() && i < int(accounts.size()); ++i)
        m_tree->topLevelItem(i)->setCheckState(0, accounts[size_t(i)].bEnable ? Qt::Checked : Qt::Unchecked);
    m_loading = false;
}

// Each click is stored at once: closing the drop-down with Escape does not undo it.
void CSelectAccountDialog::OnStoreChecks()
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        const BOOL enabled = m_tree->topLevelItem(i)->checkState(0) == Qt::Checked ? 1 : 0;
        // The list is asked first; when it refuses an index the loop ends, and nothing is written
        // to the registry for that row or those after it.
        if (!TheAccountList().SetEnabled(i, enabled))
            break;
        WriteRegString(Wide(EmailAccountSettings::ValueName(i, "bEnable")), enabled ? QStringLiteral("1") : QStringLiteral("0"),
                       EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
    }
}

void CSelectAccountDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        EndDialog(IDOK);
        return;
    }
    CResizableDialog::keyPressEvent(event);
}
