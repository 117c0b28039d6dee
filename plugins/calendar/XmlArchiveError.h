#pragma once
// A layer file that cannot be read or written as a whole: the caller reports the file as not
// loaded (or not saved) and keeps what it had.
#include <stdexcept>
#include <string>

class XmlArchiveError : public std::runtime_error {
public:
    explicit XmlArchiveError(const std::string& what) : std::runtime_error(what) {}
};
