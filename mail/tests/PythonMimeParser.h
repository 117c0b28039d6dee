#pragma once
// Parses a message with Python's email package, an independent MIME parser, and gives its
// leaf parts.
#include <string>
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
