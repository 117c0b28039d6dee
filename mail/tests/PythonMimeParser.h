#pragma once
// Parses a message with Python's email package, an independent MIME parser, and gives its
// leaf parts.
#include <string>
#include <utility>
#include <vector>

struct ParsedPart {
    std::string contentType;
    std::string fileName;
    std::string contentId;
    std::string payload; // decoded bytes
};

// false when the parser failed; defects lists what it complained about.
bool ParseWithPython(const std::string& message, std::vector<ParsedPart>& parts, std::string& defects,
                     std::string& headers);

// One field of a header as Python's email package reads it with its default policy.
// Address fields (From, To, Cc, Bcc, Reply-To, Sender, Disposition-Notification-To) give
// their addresses, each with its display name; other fields give their decoded text.
struct ParsedField {
    std::string name;
    std::string text;
    std::vector<std::pair<std::string, std::string>> addresses; // display name, bare address
};

// false when the parser failed; defects lists what it complained about in the message and
// in each field.
bool ReadFieldsWithPython(const std::string& message, std::vector<ParsedField>& fields, std::string& defects);
