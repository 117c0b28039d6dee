#pragma once
// A received message saved as a message file (".eml"): the raw header, an empty line and
// the body, byte for byte as received. The file is written under a temporary name and
// renamed, so a failed save leaves no half file and an existing file stays whole.
#include <QString>

#include <string>

// false when the file could not be written; errorCode and errorText then say why.
bool WriteRawMessageFile(const QString& path, const std::string& header, const std::string& body, int& errorCode,
                         QString& errorText);
