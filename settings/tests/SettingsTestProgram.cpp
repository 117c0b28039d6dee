/*
 * Brings the program to a known state and then acts on its widgets by sending Qt events straight
 * to them. Preparation goes first, because it loads the language file and creates the accounts
 * key. A click on a pane link goes through the link look-up, the scroll correction, a mouse move,
 * a press and a release, and then runs the posted events, so the caller can check the outcome at
 * once. The look-up helpers change the process environment and the registry, so their effect
 * outlasts the call.
 */
#include "settings/tests/SettingsTestProgram.h"

#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "settings/CDirectUIItem.h"
#include "settings/CSetupDodajKonto.h"
#include "settings/CWndDirectUI.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>

#include <cstdlib>
#include <fstream>

namespace SettingsTest {
// Has to return void, because a failing ASSERT_TRUE leaves the function with a plain return.
void Prepare()
{
    DialogTest::Prepare();
    ASSERT_TRUE(GetAppLang().Load(QStringLiteral(LANGUAGE_FILE)));
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY));
}

void SaveAccounts(const QStringList& shortNames)
{
    // Goes from the highest index down, so that removing an account cannot shift the index of one
    // still to be deleted.
    for (int account = TheAccountList().GetCount() - 1; account >= 0; --account)
        EmailAccountSettings().DeleteAccountSettings(account);
    for (int account = 0; account < shortNames.size(); ++account) {
        EmailAccountSettings settings;
        settings.sShortName = shortNames[account];
        settings.sEmail = shortNames[account].toLower() + QStringLiteral("@example.org");
        settings.sPOP3server = QStringLiteral("127.0.0.1");
        settings.sLogin = shortNames[account].toLower();
        settings.iCoIleSekund = 3600;
        ASSERT_TRUE(settings.SaveAccountSettings(account));
    }
    // Reload gives the number of accounts it found; for an empty list nothing was saved above and
    // 0 is expected.
    ASSERT_EQ(TheAccountList().Reload(), shortNames.size());
}

void RunPosted()
{
    // Repeats, so that work a handler queues during one round is still run by the next.
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
}

void MoveMouse(QWidget* widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void Click(QWidget* widget, QPoint at)
{
    // A widget that tracks the item under the cursor has to see the move before the press.
    MoveMouse(widget, at);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // The left button caused this event but is no longer held, hence NoButton as the state of the
    // buttons.
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    RunPosted();
}

// The first match in group order wins. The item still belongs to its group, so the pointer must
// not be kept once the groups change.
CDirectUIItem* FindLink(const CWndDirectUI* pane, int command)
{
    for (int group = 0; group < pane->GetGroupCount(); ++group) {
        for (const auto& item : pane->GetGroup(group)->Items()) {
            if (item->CommandId() == command)
                return item.get();
        }
    }
    return nullptr;
}

void ClickLink(CWndDirectUI* pane, int command)
{
    const CDirectUIItem* link = FindLink(pane, command);
    ASSERT_NE(link, nullptr) << command;
    // HitRect does not include scrolling, while a click needs widget coordinates: a centre at y
    // 500 with the bar at 120 is clicked at y 380.
    const int scroll = pane->ScrollBar()->isVisible() ? pane->ScrollBar()->value() : 0;
    Click(pane, link->HitRect().center() - QPoint(0, scroll));
}

void UseNameServer(const char* address)
{
    const std::string conf = TestHome::Root() + "/resolv.conf";
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before the variable names it.
    std::ofstream(conf) << "nameserver " << address << "\n";
    setenv("CALVORO_RESOLV_CONF", conf.c_str(), 1);
    // The module's own client asks these when the computer's server gave nothing.
    ASSERT_TRUE(WriteRegString(u"DNS_PublicResolver", QString::fromLatin1(address), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    const QString all = QStringLiteral("%1,%1,%1,%1").arg(QString::fromLatin1(address));
    ASSERT_TRUE(WriteRegString(u"DNS_TopLevelServers", all, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
}

void PrepareWithNameServer(const char* address)
{
    Prepare();
    UseNameServer(address);
    SaveAccounts({});
}

void LeaveAddress(QWidget* page, const QString& address)
{
    auto* email = page->findChild<QLineEdit*>(QString::number(CSetupDodajKonto::ID_EMAIL));
    email->setText(address);
    // setText moves no focus, so the event that tells the field it was left is sent by hand.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(email, &out);
}

} // namespace SettingsTest
