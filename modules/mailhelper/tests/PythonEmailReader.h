#pragma once
// Reads a message with Python's email package (policy default), an independent reader,
// and gives what a reader shows of it: the body texts chosen as get_body chooses them,
// the attachments with their decoded bytes, and the sender's address.
#include <optional>
#include <string>
#include <vector>

struct PythonReading {
    struct Text {
        std::string bytes;   // transfer-decoded
        std::string charset; // in lower case, empty for none
    };
    struct Attachment {
        std::string name;  // UTF-8
        std::string bytes; // transfer-decoded; empty for a forwarded message
        bool isForwarded = false;
        std::optional<Text> forwardedPlain; // a forwarded message's own texts
        std::optional<Text> forwardedHtml;
    };
    std::optional<Text> plain;
    std::optional<Text> html;
    std::vector<Attachment> attachments;
    std::string sender;
};

// False when Python could not be run or did not answer.
bool ReadWithPython(const std::string& message, PythonReading& reading);
