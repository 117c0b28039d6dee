#pragma once
// A write-only device that keeps the size and CRC-32 of everything written through it and
// passes the bytes on to another device, or nowhere when there is none (to learn what a
// file would hold without writing it).
#include <QIODevice>

#include <cstdint>

struct ContentFingerprint {
    qint64 size = 0;
    uint32_t crc = 0;
    bool operator==(const ContentFingerprint&) const = default;

    static ContentFingerprint Of(const QByteArray& bytes);
};

class ChecksumDevice : public QIODevice {
public:
    explicit ChecksumDevice(QIODevice* target = nullptr);

    ContentFingerprint Fingerprint() const { return m_fingerprint; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    QIODevice* m_target;
    ContentFingerprint m_fingerprint;
};
