/*
 * Pins the stored byte format of CArchive against hand-written bytes. Store runs a writer over a
 * memory buffer and returns what it wrote, Load runs a reader over given bytes and expects none to
 * be left, and LoadFailure turns the exception of a failed read into its cause. The round-trip
 * tests use the same expected bytes for both directions, so an error made alike in writing and
 * reading still shows.
 */
#include "platform/CArchive.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <functional>

namespace {
// Takes ints so that characters and values above 0x7F can stand in one list without a narrowing
// error; each is cut to one byte.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

QByteArray Store(const std::function<void(CArchive&)>& write)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    write(ar);
    // The archive is still alive when the result is returned, so bytes it holds back must be
    // pushed into the buffer here.
    ar.Flush();
    return data;
}

// Runs read over data and checks that it used every byte.
void Load(const QByteArray& data, const std::function<void(CArchive&)>& read)
{
    // QBuffer wants a pointer to a non-const array, hence the copy.
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    read(ar);
    EXPECT_EQ(ar.BytesLeft(), 0);
}

// Gives none when the read succeeds, so a missing exception shows up as a wrong cause. The
// leftover check in Load is reached only if read does not throw.
CArchiveException::Cause LoadFailure(const QByteArray& data, const std::function<void(CArchive&)>& read)
{
    try {
        Load(data, read);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}
} // namespace

// Each field kind written gives exactly the bytes of the stored format and reads back.
TEST(Archive, NumbersMatchHandMadeBytes)
{
    // Values are little-endian and follow one another without padding or type marks. INT64_MIN + 1
    // is 0x8000000000000001, which has a non-zero byte at both ends and so exposes a wrong byte
    // order or a lost upper half.
    const QByteArray expected = Bytes({0x7F,                                           // uint8
                                       0x34, 0x12,                                     // uint16
                                       0xFE, 0xFF, 0xFF, 0xFF,                         // int32 -2
                                       0x78, 0x56, 0x34, 0x12,                         // uint32
                                       0x01, 0, 0, 0, 0, 0, 0, 0x80,                   // int64
                                       0xCD, 0xCC, 0xCC, 0x3F,                         // float 1.6
                                       0, 0, 0, 0, 0, 0, 0xF0, 0x3F});                 // double 1.0
    EXPECT_EQ(Store([](CArchive& ar) {
                  ar << uint8_t(0x7F) << uint16_t(0x1234) << int32_t(-2) << uint32_t(0x12345678)
                     << int64_t(INT64_MIN + 1) << 1.6f << 1.0;
              }),
              expected);
    Load(expected, [](CArchive& ar) {
        uint8_t b;
        uint16_t w;
        int32_t i;
        uint32_t u;
        int64_t l;
        float f;
        double d;
        // The bytes do not say what type they hold, so the variables must be read in the order and
        // widths in which they were written.
        ar >> b >> w >> i >> u >> l >> f >> d;
        EXPECT_EQ(b, 0x7F);
        EXPECT_EQ(w, 0x1234);
        EXPECT_EQ(i, -2);
        EXPECT_EQ(u, 0x12345678u);
        EXPECT_EQ(l, INT64_MIN + 1);
        EXPECT_EQ(f, 1.6f);
        EXPECT_EQ(d, 1.0);
    });
}

TEST(Archive, WideStringsCarryTheMarkAndEveryPrefixForm)
{
    struct Case {
        qsizetype length;
        QByteArray prefix;
    };
    // The bytes FF FE FF mark wide text: an escape byte followed by the 16-bit value 0xFFFE. Then
    // comes the length in characters, not bytes, in the shortest form that fits. Up to 254 it is
    // one byte; from 255 it is FF and 16 bits; from 0xFFFE it is FF, FF FF and 32 bits, because
    // 0xFFFE as a 16-bit length would look like the mark. The cases sit on both sides of each
    // limit.
    const Case cases[] = {
        {0, Bytes({0xFF, 0xFE, 0xFF, 0x00})},
        {254, Bytes({0xFF, 0xFE, 0xFF, 0xFE})},
        {255, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00})},
        {0xFFFD, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF})},
        {0xFFFE, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        QString text(c.length, QChar(u'\u0105'));  // ą: 0x0105 little-endian
        QByteArray expected = c.prefix;
        for (qsizetype i = 0; i < c.length; ++i)
            expected += Bytes({0x05, 0x01});
        EXPECT_EQ(Store([&](CArchive& ar) { ar << text; }), expected);
        Load(expected, [&](CArchive& ar) {
            QString back;
            ar >> back;
            EXPECT_EQ(back, text);
        });
    }
}

TEST(Archive, EightBitStringsUseThePrefixWithoutTheMark)
{
    struct Case {
        size_t length;
        QByteArray prefix;
    };
    // The limits are those of the wide form. 65533 still fits the 16-bit form as FF FD FF, while
    // 65534 moves to 32 bits, since FF FE FF at the start would announce wide text.
    const Case cases[] = {
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {65533, Bytes({0xFF, 0xFD, 0xFF})},
        {65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        const QByteArray expected = c.prefix + QByteArray::fromStdString(text);
        EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteAnsiString(text); }), expected);
        Load(expected, [&](CArchive& ar) { EXPECT_EQ(ar.ReadAnsiString(), text); });
    }
}

// A wide-string reader takes the unmarked 8-bit form through the system code page, and the
// 8-bit reader takes the marked form back into the code page.
TEST(Archive, StringReadersAcceptTheOtherForm)
{
    // The expected text also goes through CodePageToWide, so the test does not fix which character
    // 0xE9 stands for.
    Load(Bytes({0x04, 'c', 'a', 'f', 0xE9}), [](CArchive& ar) {
        QString text;
        ar >> text;
        EXPECT_EQ(text, QString::fromStdU16String(CodePageToWide("caf\xE9")));
    });
    // The length 2 counts wide characters, so four bytes follow it.
    Load(Bytes({0xFF, 0xFE, 0xFF, 0x02, 'o', 0, 'k', 0}), [](CArchive& ar) { EXPECT_EQ(ar.ReadAnsiString(), "ok"); });
}

// The plain length reader knows no mark: a 16-bit 0xFFFE is a length.
TEST(Archive, PlainLengthTakesFffeAsALength)
{
    // The same three bytes open a marked string in the tests above. Here they are the escape byte
    // and the length 65534, and that many bytes must really follow, because ReadStringLength
    // refuses a length greater than the rest of the data.
    QByteArray data = Bytes({0xFF, 0xFE, 0xFF}) + QByteArray(0xFFFE, 'a');
    Load(data, [](CArchive& ar) {
        EXPECT_EQ(ar.ReadStringLength(), 0xFFFEu);
        EXPECT_EQ(ar.ReadBytes(0xFFFE).size(), 0xFFFEu);
    });
}

TEST(Archive, DatesCountsAndClassTags)
{
    // A date is a 32-bit status and a double. A count takes 16 bits, or FF FF and 32 bits when it
    // is too large, as 65536 is. A new class is FF FF, its schema, the name's length and the name;
    // its next use is 0x8001, the high bit for a class reference and index 1 in the rest.
    const QByteArray expected =
        Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0xD0, 0xD5, 0xE1, 0x40,   // valid, 36526.5
               2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                // null, 0.0
               0x05, 0x00,                                        // count 5
               0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00,                // count 65536
               0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00, 'C', 'R', 'u', 'l', 'e',  // new class, schema 1
               0x01, 0x80});                                      // the same class again
    COleDateTime nullDate;
    nullDate.SetStatus(COleDateTime::null);
    EXPECT_EQ(Store([&](CArchive& ar) {
                  ar << COleDateTime(2000, 1, 1, 12, 0, 0) << nullDate;
                  ar.WriteCount(5);
                  ar.WriteCount(65536);
                  ar.WriteObjectHeader("CRule", 1);
                  ar.WriteObjectHeader("CRule", 1);
              }),
              expected);
    Load(expected, [](CArchive& ar) {
        COleDateTime a, b;
        ar >> a >> b;
        EXPECT_EQ(a, COleDateTime(2000, 1, 1, 12, 0, 0));
        EXPECT_EQ(b.GetStatus(), COleDateTime::null);
        EXPECT_EQ(ar.ReadCount(), 5u);
        EXPECT_EQ(ar.ReadCount(), 65536u);
        EXPECT_EQ(ar.ReadObjectHeader("CRule"), 1);
        // The reference holds no schema, so this 1 has to come from what the reader kept of the
        // first header.
        EXPECT_EQ(ar.ReadObjectHeader("CRule"), 1);
    });
}

// Damaged data fails with the right cause and allocates nothing for lengths that lie.
TEST(Archive, DamagedDataFailsCleanly)
{
    struct Case {
        const char* name;
        QByteArray data;
        std::function<void(CArchive&)> read;
        CArchiveException::Cause cause;
    };
    // Every entry ends too early or names a wrong class. The 4 GiB case climbs through all three
    // length forms to 4294967295 with one byte behind it. The wide case claims 3 characters, or 6
    // bytes, and has 4. 0x8007 refers to class 7 although none has been read. The last class name
    // claims 0x7FFF bytes and has one.
    const Case cases[] = {
        {"short integer", Bytes({1, 2, 3}), [](CArchive& ar) { int32_t v; ar >> v; }, CArchiveException::endOfFile},
        {"8-bit length of 4 GiB", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}),
         [](CArchive& ar) { ar.ReadAnsiString(); }, CArchiveException::endOfFile},
        {"wide length past the end", Bytes({0xFF, 0xFE, 0xFF, 0x03, 'a', 0, 'b', 0}),
         [](CArchive& ar) { QString s; ar >> s; }, CArchiveException::endOfFile},
        {"plain length past the end", Bytes({0x05, 'a', 'b'}),
         [](CArchive& ar) { ar.ReadStringLength(); }, CArchiveException::endOfFile},
        {"another class", Bytes({0xFF, 0xFF, 0x01, 0x00, 0x01, 0x00, 'X'}),
         [](CArchive& ar) { ar.ReadObjectHeader("CRule"); }, CArchiveException::badClass},
        {"unknown class reference", Bytes({0x07, 0x80}),
         [](CArchive& ar) { ar.ReadObjectHeader("CRule"); }, CArchiveException::badIndex},
        {"class name past the end", Bytes({0xFF, 0xFF, 0x01, 0x00, 0xFF, 0x7F, 'C'}),
         [](CArchive& ar) { ar.ReadObjectHeader("CRule"); }, CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadFailure(c.data, c.read), c.cause);
    }
}

TEST(Archive, WrongDirectionIsRefused)
{
    QByteArray data;
    QBuffer buffer(&data);
    // The buffer is open for writing too, so the refusal has to come from the archive's own
    // direction and not from the device.
    buffer.open(QIODevice::ReadWrite);
    CArchive ar(&buffer, CArchive::load);
    EXPECT_THROW(ar << int32_t(1), CArchiveException);
}
