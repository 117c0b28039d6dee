#pragma once
// What the settings tests share: the program with the English language file, accounts
// in the settings store, controls by their ids, the mouse as a user moves and clicks it,
// and the name server the look-ups ask.
#include <gtest/gtest.h>

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

class CWndDirectUI;
class CDirectUIItem;

namespace SettingsTest {
void Prepare();
// The control of the window by its id (its object name); a missing one fails the test.
template <typename T = QWidget>
T* Find(QWidget* window, int id)
{
    T* control = window->findChild<T*>(QString::number(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}
// Replaces the account list with accounts of these short names.
void SaveAccounts(const QStringList& shortNames);
// Runs the events that are waiting, posted messages included.
void RunPosted();
void MoveMouse(QWidget* widget, QPoint at);
void Click(QWidget* widget, QPoint at);
// The link of the pane that sends command, or null.
CDirectUIItem* FindLink(const CWndDirectUI* pane, int command);
// Moves the mouse onto the link and clicks it.
void ClickLink(CWndDirectUI* pane, int command);
// Makes the name server at this loopback address the only one every look-up asks.
void UseNameServer(const char* address);
// Prepare, no accounts, and look-ups asking only the name server at this address.
void PrepareWithNameServer(const char* address);
// The user types an address into the add page's address field and tabs on.
void LeaveAddress(QWidget* page, const QString& address);
} // namespace SettingsTest
