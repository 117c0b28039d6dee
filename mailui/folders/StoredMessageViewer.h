#pragma once
// Showing a stored message: in the program's reader when the user keeps reading in this
// program ("_Setup_Email_More_settings_DONT_USE_OUTLOOK_TO_READ", default 1), otherwise
// handed as a message file to the desktop's default mail program.
#include <QString>

#include <functional>
#include <string>

class CCachedEmail;
class QWidget;

bool ReadsInOwnReader();
// Writes the raw message to a temporary ".eml" file and opens it with the desktop; false
// when the file could not be written.
bool OpenInDefaultMailProgram(const std::string& raw);
// The account a stored message came through (by its short name), -1 when none has it now.
int AccountOfStoredMessage(const CCachedEmail& row);
