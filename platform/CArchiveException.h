#pragma once
// The error an archive raises when the data does not fit what the reader expects or the
// device fails. The cause numbers are those of the original framework (3 = end of file).
#include <stdexcept>

class CArchiveException : public std::runtime_error {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,
        badClass = 6,
        badSchema = 7,
        bufferFull = 8,
    };

    explicit CArchiveException(Cause cause, const char* what = "archive error")
        : std::runtime_error(what), m_cause(cause)
    {
    }

    Cause m_cause;
};
