#pragma once
// Runs a Python 3 script given as text with the input on its standard input, for tests
// that compare with a Python reference.
#include <QByteArray>

#include <string>

class PythonScript {
public:
    // False when Python could not be started, did not finish within a minute or failed.
    static bool Run(const char* script, const std::string& input, QByteArray& output);
};
