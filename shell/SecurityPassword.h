#pragma once
// The stored forms of the access password and of the answer to its reminder question.
//
// "SecurityPasswd" holds only a salted slow hash: "$pbkdf2-sha256$<iterations>$<salt>$<hash>"
// with standard Base64 salt and hash. Older versions stored the password reversibly (the
// protected Base64 form, or Base64 of the text in the system code page); such a value is
// still accepted once and then replaced by the hash. "SecurityReply" holds the answer in
// the protected form of the platform's data protection; it is only ever compared.
#include "platform/WinTypes.h"

#include <QString>

// The stored form of a password: a fresh random salt and the slow hash.
QString HashSecurityPassword(const QString& password);
// Writes the hash of the password as "SecurityPasswd".
BOOL StoreSecurityPassword(const QString& password);
// TRUE when the typed password is the stored one (case-sensitive). A missing value is the
// empty password. A right password stored in an older form is rewritten as the hash.
BOOL CheckSecurityPassword(const QString& typed);

// The protected stored form of a secret text in a main-key value, and its reading back. A
// value in the older form (Base64 of the text in the system code page) is read as such
// and rewritten protected; an empty or missing value gives an empty text.
BOOL ReadDecodedRegString(LPCWSTR valueName, QString& out);
BOOL WriteEncodedRegString(const QString& valueName, const QString& text);

// TRUE when the typed answer is the stored "SecurityReply" without regard to case. An
// empty stored or typed answer never matches.
BOOL CheckSecurityReply(const QString& typed);
