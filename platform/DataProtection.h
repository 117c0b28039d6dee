#pragma once
// Per-user data protection: secrets are sealed with AES-256-GCM under a random 32-byte key
// kept in "data-protection.key" of the user's configuration folder, a file only the user
// can read (created 0600 on first use; a key file that others can read, or that another
// user owns, is refused). The protected bytes are: version byte 1, a 12-byte random
// nonce, the ciphertext and the 16-byte tag. Bytes that were not sealed under this user's
// key, or were changed, do not unprotect.
#include "platform/WinTypes.h"

#include <QString>

#include <string>
#include <string_view>

BOOL CryptProtectData(std::string_view plain, std::string& protectedBytes);
BOOL CryptUnprotectData(std::string_view protectedBytes, std::string& plain);

// The stored form of a secret: one line of standard Base64 of the protected bytes of its
// UTF-8 text. An empty secret is stored as an empty text. An empty result for a non-empty
// secret means the key could not be used.
QString ProtectSecretToBase64(const QString& secret);
// TRUE with the secret when the stored text is the protected form; FALSE otherwise, so
// the caller can take the stored text in its older form.
BOOL UnprotectSecretFromBase64(const QString& stored, QString& secret);

// Path of the key file, for messages and tests; empty when the user has no
// configuration folder (then no key is used).
std::string DataProtectionKeyPath();
