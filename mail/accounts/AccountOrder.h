#pragma once
// Deleting an account and exchanging two neighbours. An account's number is its place in
// the list, so every value stored under that number, the auto-responder switch and the
// signature name included, moves with the account, and so does its list of messages seen
// on the server: otherwise the next account would show the removed one's mail and take
// its own as new. The caller reloads the account list afterwards.
#include "platform/WinTypes.h"

// Removes account `account`, moves every later one a number down and empties the list of
// messages of the last number that was in use. FALSE when the account does not load or a
// moved account could not be written (what was written stays, the rest keeps its number).
BOOL DeleteAccountAndRenumber(int account);

// Exchanges the values and message lists of accounts first and second. FALSE when either
// does not load or could not be written.
BOOL ExchangeAccounts(int first, int second);
