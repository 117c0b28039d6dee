#pragma once
// One field text of the online protocol, written or read field by field. Fields are texts
// or 32-bit integers joined by '|'; '$' escapes a '$' or '|' inside a text. The first
// failure sticks: once the status is set, writes append nothing and reads give nothing.
#include <cstdint>
#include <optional>
#include <string>

class CFieldBuffer {
public:
    enum Status {
        STATUS_OK = 0,
        STATUS_NOT_A_NUMBER = 1,
        STATUS_TOO_LONG = 2,
        STATUS_MALFORMED = 3,
    };
    // A text field holds at most this many bytes: one more is written but fails the
    // writer, and a field read that reaches it fails the reader.
    static constexpr int kMaxFieldText = 40960;

    CFieldBuffer() = default;

    // Replaces the contents by a copy of the bytes (length -1: up to the first NUL) and
    // starts reading from the beginning with a clean status.
    void Attach(const char* bytes, int length);
    // The same, taking over the field text without a copy.
    void Attach(std::string&& fieldText);

    bool AddText(const std::string& text);
    bool AddInt(int32_t value);

    // The next field; nothing once the status is set. At the end every read gives "".
    std::optional<std::string> ReadText();
    // The next field as a number; 0 on failure (status 1 for a field that holds none).
    int32_t ReadInt();
    // Whether every field has been read.
    bool AtEnd() const { return m_readPosition >= m_data.size() || m_data[m_readPosition] == '\0'; }
    // Bytes not read yet.
    size_t Remaining() const { return m_data.size() - m_readPosition; }

    // Keeps the first failure: later calls change nothing.
    void SetError(int code, const std::string& text);

    const char* GetData() const { return m_data.c_str(); }
    int GetLength() const { return static_cast<int>(m_data.size()); }
    int GetStatus() const { return m_status; }
    const std::string& GetErrorText() const { return m_errorText; }

private:
    // The field text; std::string keeps the NUL after it that the reader stops at.
    std::string m_data;
    size_t m_readPosition = 0;
    int m_status = STATUS_OK;
    std::string m_errorText;
};
