#pragma once
// The white list of senders that ignore and delete rules spare: the product-key value
// "_Setup_EMAIL_FILTRY_WHITE_LIST", lower-case addresses separated by blanks, where an
// entry without a local part ("example.com" or "@example.com") lists a whole domain.
// With "_Setup_EMAIL_FILTRY_WHITE_LIST_AddAB" every address of the address book counts as
// listed too, through a cache refilled when more than 10 whole minutes have passed.
#include "mail/accounts/MAILDETAILS.h"
#include "platform/WinTypes.h"

#include <QString>

class QWidget;

// Candidates: the raw From and the bare address of the decoded From, lower-cased, each of
// at least 5 characters; each is compared with whole entries, never as a piece of one.
// Without a list text the stored value is read.
BOOL IsSenderWhiteListed(MAILDETAILS& message, const QString* whiteList, BOOL skipAddressBook);
// Adds the sender's bare address to the stored list, or says why it is not needed.
void AddSenderToWhiteList(MAILDETAILS& message, QWidget* owner);
BOOL AddSenderToAddressBook(MAILDETAILS& message, QWidget* owner);

// Whether the lower-case address is one of the cached address-book addresses.
BOOL IsAddressInAddressBook(const QString& address);
void AddToAddressBookCache(const QString& address);
BOOL AddContactToAddressBook(const QString& address, const QString& name, QWidget* owner);
// The next test refills the cache (the "why spam" dialog, before it shows the answer).
void ResetAddressBookCacheTime();
// Empties the cached addresses (after the address-book dialog was shown).
void EmptyAddressBookCache();
