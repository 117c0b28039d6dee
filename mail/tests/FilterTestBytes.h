#pragma once
// Hand-made archive bytes for filter files, written field by field as the stored layout
// has them, without the archive class under test.
#include <QByteArray>
#include <QString>

#include <cstdint>

class FilterTestBytes {
public:
    FilterTestBytes& Int(int32_t value);
    FilterTestBytes& Float(float value);
    FilterTestBytes& Time(int64_t seconds);
    // The wide form: 0xFF, 0xFFFE, a one-byte length (texts here stay below 255), UTF-16LE.
    FilterTestBytes& Text(const QString& text);
    FilterTestBytes& Raw(const QByteArray& bytes);

    const QByteArray& Data() const { return m_data; }

private:
    QByteArray m_data;
};
