/*
 * Exercises GUID text, BSTRs, safe arrays and variants, above all who owns which text. The fixture
 * switches the checking allocator on before a test body and reads its report afterwards, so a text
 * leaked or freed twice fails the test even when the other expectations hold. The bodies therefore
 * release whatever they still own before they end. Aliases of the one fixture give the groups
 * their suite names, and the test that leaks on purpose stays outside it.
 */
#include "platform/Guid.h"
#include "platform/VariantStringList.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {
// MakeGuid takes the text without braces, while CLSIDFromString below insists on them.
constexpr CLSID kCommonFun = MakeGuid("205FFA98-896A-4575-AC20-5B074A538619");

// Every case runs with the checking allocator and must end with nothing leaked and no
// BSTR freed twice.
class CheckedBstrs : public testing::Test {
protected:
    void SetUp() override { BstrCheckingBegin(); }
    void TearDown() override
    {
        const BstrCheckReport report = BstrCheckingEnd();
        EXPECT_EQ(report.leaked, 0u);
        EXPECT_EQ(report.badFrees, 0u);
    }
};

using GuidText = CheckedBstrs;
using BstrCalls = CheckedBstrs;
using StringLists = CheckedBstrs;
using ArraysAndVariants = CheckedBstrs;

// The caller owns the result and must free it or hand it to an owner, such as a VARIANT that is
// cleared later.
BSTR Bstr(const char16_t* text)
{
    return SysAllocString(text);
}

TEST_F(GuidText, RoundTripsThroughTheRegistryForm)
{
    // 32 hex digits, 4 dashes and 2 braces make 38 characters, and the terminating NUL makes 39.
    // With room for 38 the call below returns 0.
    WCHAR text[39];
    ASSERT_EQ(StringFromGUID2(kCommonFun, text, 39), 39);
    EXPECT_EQ(std::u16string(text), u"{205FFA98-896A-4575-AC20-5B074A538619}");
    EXPECT_EQ(StringFromGUID2(kCommonFun, text, 38), 0);

    // Lower-case digits are accepted on input, although the output is upper-case.
    CLSID parsed{};
    ASSERT_EQ(CLSIDFromString(u"{205ffa98-896a-4575-ac20-5b074a538619}", &parsed), S_OK);
    EXPECT_EQ(parsed, kCommonFun);
}

TEST_F(GuidText, RefusesMalformedText)
{
    // Besides missing braces and a last group one digit short or long, the list has a wrong
    // separator, a letter beyond F and a dash moved by one place, which leaves the total length
    // right. The last text ends in an Arabic-Indic zero, which a Unicode-aware digit test would
    // let through.
    const char16_t* bad[] = {
        u"",
        u"205FFA98-896A-4575-AC20-5B074A538619",
        u"{205FFA98-896A-4575-AC20-5B074A53861}",
        u"{205FFA98-896A-4575-AC20-5B074A5386190}",
        u"{205FFA98+896A-4575-AC20-5B074A538619}",
        u"{205FFA98-896A-4575-AC20-5B074A53861G}",
        u"{205FFA98-896A-4575-AC2-05B074A538619}",
        u"{205FFA98-896A-4575-AC20-5B074A53861\u0660}",
    };
    for (const char16_t* text : bad) {
        // Starts from a known value, so that a failing call that still writes its output is
        // noticed.
        CLSID parsed = kCommonFun;
        EXPECT_EQ(CLSIDFromString(text, &parsed), CO_E_CLASSSTRING) << QString::fromUtf16(text).toStdString();
        EXPECT_EQ(parsed, kCommonFun);
    }
}

TEST_F(BstrCalls, KeepLengthsNulsAndOddByteCounts)
{
    BSTR text = Bstr(u"abc");
    EXPECT_EQ(SysStringLen(text), 3u);
    // The length in bytes leaves out the terminator: 3 characters of 2 bytes give 6.
    EXPECT_EQ(SysStringByteLen(text), 6u);
    // The 32-bit prefix sits right before the characters.
    uint32_t prefix = 0;
    std::memcpy(&prefix, reinterpret_cast<char*>(text) - 4, 4);
    EXPECT_EQ(prefix, 6u);
    EXPECT_EQ(text[3], 0);
    SysFreeString(text);

    // The length comes from the prefix, so a NUL in the middle does not end the text.
    const char16_t withNul[] = {u'a', 0, u'b'};
    BSTR embedded = SysAllocStringLen(withNul, 3);
    EXPECT_EQ(SysStringLen(embedded), 3u);
    EXPECT_EQ(embedded[2], u'b');
    SysFreeString(embedded);

    BSTR odd = SysAllocStringByteLen("xyz", 3);
    EXPECT_EQ(SysStringByteLen(odd), 3u);
    // An odd byte count is rounded down: 3 bytes hold one whole character.
    EXPECT_EQ(SysStringLen(odd), 1u);
    EXPECT_EQ(std::memcmp(odd, "xyz", 4), 0); // the bytes and a terminating NUL
    SysFreeString(odd);

    BSTR zeroed = SysAllocStringLen(nullptr, 4);
    EXPECT_EQ(SysStringLen(zeroed), 4u);
    EXPECT_EQ(zeroed[0], 0);
    // The call frees the old string and stores the new pointer in zeroed, so copies of the old
    // pointer are dead afterwards.
    EXPECT_TRUE(SysReAllocString(&zeroed, u"re"));
    EXPECT_EQ(std::u16string(zeroed), u"re");
    SysFreeString(zeroed);

    // Null is a valid empty BSTR: it has length 0, and freeing it does nothing.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(BstrChecking, CountsLeaksAndDoubleFrees)
{
    // A plain TEST, because the fixture's TearDown would fail on the leak and the second free made
    // here.
    BstrCheckingBegin();
    BSTR kept = Bstr(u"kept");
    BSTR twice = Bstr(u"twice");
    SysFreeString(twice);
    SysFreeString(twice);
    const BstrCheckReport report = BstrCheckingEnd();
    EXPECT_EQ(report.leaked, 1u);
    EXPECT_EQ(report.badFrees, 1u);
    // Freed after the report was taken, so it counts as leaked there without staying allocated.
    SysFreeString(kept);
}

TEST_F(StringLists, WriteBothTypeBitsAndReadBack)
{
    // The empty text in the middle must keep its place, and the accented letter must survive the
    // conversion.
    const QStringList items{u"first"_qs, QString(), u"dritte \u00e9"_qs};
    VARIANT v;
    VariantInit(&v);
    ASSERT_TRUE(StringArrayToVariant(&v, items));
    EXPECT_EQ(v.vt, VT_ARRAY | VT_BSTR);
    LONG lower = -1;
    LONG upper = -1;
    ASSERT_EQ(SafeArrayGetLBound(v.parray, 1, &lower), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(v.parray, 1, &upper), S_OK);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 2);

    QStringList back{u"old"_qs};
    // The old entry in back must be replaced, not added to. TRUE makes the reader clear the
    // variant, which frees the array and its texts, so no VariantClear follows.
    EXPECT_TRUE(VariantToStringArray(back, &v, TRUE));
    EXPECT_EQ(back, items);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST_F(StringLists, EmptyListLeavesTheVariantUnwritten)
{
    VARIANT v;
    VariantInit(&v);
    // A recognisable value shows that an empty list reports success without touching the variant.
    // A caller therefore has to initialise the variant beforehand.
    v.vt = VT_I4;
    v.lVal = 7;
    EXPECT_TRUE(StringArrayToVariant(&v, {}));
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_FALSE(StringArrayToVariant(nullptr, {u"x"_qs}));
}

TEST_F(StringLists, ReaderTakesBareArraysOtherBoundsAndSkipsNonTexts)
{
    // A bare VT_ARRAY of BSTR with lower bound 1, as some modules write it.
    SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 1, 2);
    const char16_t* words[] = {u"one", u"two"};
    // Indices start at the lower bound 1, hence words[i - 1]. The array stores its own copy of the
    // text, so word is freed in each round.
    for (LONG i = 1; i <= 2; ++i) {
        BSTR word = Bstr(words[i - 1]);
        ASSERT_EQ(SafeArrayPutElement(texts, &i, &word), S_OK);
        SysFreeString(word);
    }
    VARIANT bare;
    VariantInit(&bare);
    bare.vt = VT_ARRAY;
    bare.parray = texts;
    QStringList list;
    EXPECT_TRUE(VariantToStringArray(list, &bare, FALSE));
    EXPECT_EQ(list, (QStringList{u"one"_qs, u"two"_qs}));
    // FALSE left the array with the variant, so the test releases it here.
    EXPECT_EQ(VariantClear(&bare), S_OK);

    // An array of VARIANTs: the number is skipped, the texts are kept.
    SAFEARRAY* mixed = SafeArrayCreateVector(VT_VARIANT, 0, 3);
    VARIANT element;
    VariantInit(&element);
    element.vt = VT_BSTR;
    element.bstrVal = Bstr(u"a");
    LONG index = 0;
    ASSERT_EQ(SafeArrayPutElement(mixed, &index, &element), S_OK);
    // The array holds a deep copy, so the element's own text is released before the variant is
    // reused. The number stored next owns nothing and needs no clearing.
    VariantClear(&element);
    element.vt = VT_I4;
    element.lVal = 5;
    index = 1;
    ASSERT_EQ(SafeArrayPutElement(mixed, &index, &element), S_OK);
    element.vt = VT_BSTR;
    element.bstrVal = Bstr(u"c");
    index = 2;
    ASSERT_EQ(SafeArrayPutElement(mixed, &index, &element), S_OK);
    VariantClear(&element);
    VARIANT holder;
    VariantInit(&holder);
    holder.vt = VT_ARRAY | VT_VARIANT;
    holder.parray = mixed;
    // The list still holds the texts of the first array, and they must go. The number at index 1
    // leaves no gap: the result has two entries.
    EXPECT_TRUE(VariantToStringArray(list, &holder, TRUE));
    EXPECT_EQ(list, (QStringList{u"a"_qs, u"c"_qs}));

    VARIANT notArray;
    VariantInit(&notArray);
    notArray.vt = VT_BSTR;
    notArray.bstrVal = Bstr(u"single");
    // A refused variant still empties the list and, with TRUE, is cleared, which frees its text.
    list = QStringList{u"stale"_qs};
    EXPECT_FALSE(VariantToStringArray(list, &notArray, TRUE));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(notArray.vt, VT_EMPTY);
}

TEST_F(ArraysAndVariants, CopyIsDeepAndBoundsAreChecked)
{
    VARIANT source;
    VariantInit(&source);
    ASSERT_TRUE(StringArrayToVariant(&source, {u"x"_qs, u"y"_qs}));
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    ASSERT_NE(copy.parray, source.parray);
    // The source is cleared before the copy is read, so texts shared between the two would show up
    // as errors.
    EXPECT_EQ(VariantClear(&source), S_OK);
    QStringList list;
    EXPECT_TRUE(VariantToStringArray(list, &copy, TRUE));
    EXPECT_EQ(list, (QStringList{u"x"_qs, u"y"_qs}));

    SAFEARRAY* numbers = SafeArrayCreateVector(VT_I4, 0, 2);
    LONG value = 42;
    // Two elements from 0 leave 0 and 1 as valid indices; 2 and -1 lie just outside.
    LONG outside = 2;
    EXPECT_EQ(SafeArrayPutElement(numbers, &outside, &value), DISP_E_BADINDEX);
    outside = -1;
    EXPECT_EQ(SafeArrayGetElement(numbers, &outside, &value), DISP_E_BADINDEX);
    LONG bound = 0;
    EXPECT_EQ(SafeArrayGetLBound(numbers, 2, &bound), DISP_E_BADINDEX);
    void* data = nullptr;
    // Access locks the array, and a locked array refuses to be destroyed, so the unaccess call has
    // to come before the final destroy.
    ASSERT_EQ(SafeArrayAccessData(numbers, &data), S_OK);
    EXPECT_EQ(SafeArrayDestroy(numbers), DISP_E_ARRAYISLOCKED);
    ASSERT_EQ(SafeArrayUnaccessData(numbers), S_OK);
    EXPECT_EQ(SafeArrayDestroy(numbers), S_OK);

    // Two dimensions: the left-most index is given first.
    const SAFEARRAYBOUND bounds[] = {{2, 0}, {3, 10}};
    SAFEARRAY* grid = SafeArrayCreate(VT_BSTR, 2, bounds);
    ASSERT_NE(grid, nullptr);
    // A bound is a count and a lower limit, and dimensions are numbered from 1. {3, 10} covers 10
    // to 12, so {1, 12} below is the last cell of the grid.
    EXPECT_EQ(SafeArrayGetUBound(grid, 2, &bound), S_OK);
    EXPECT_EQ(bound, 12);
    const LONG at[] = {1, 12};
    BSTR cell = Bstr(u"cell");
    ASSERT_EQ(SafeArrayPutElement(grid, at, &cell), S_OK);
    SysFreeString(cell);
    BSTR read = nullptr;
    ASSERT_EQ(SafeArrayGetElement(grid, at, &read), S_OK);
    EXPECT_EQ(std::u16string(read), u"cell");
    SysFreeString(read);
    EXPECT_EQ(SafeArrayDestroy(grid), S_OK);

    VARIANT unknownType;
    VariantInit(&unknownType);
    unknownType.vt = 0x0FFF;
    EXPECT_EQ(VariantClear(&unknownType), DISP_E_BADVARTYPE);
}

// A record with texts around a number, as module interfaces return lists of records.
struct NamedItem {
    BSTR name;
    int32_t kind;
    BSTR note;
};
// Bit n of the mask marks the n-th BSTR-sized slot of the record as a text. With 8-byte pointers
// name lies at offset 0 and note at 16, so bits 0 and 2 are set and kind in slot 1 is not taken
// for a text.
constexpr RecordDescription kNamedItem{MakeGuid("E329EDAE-9BE6-4FF7-B893-C9141B4DE698"), sizeof(NamedItem),
                                       (1u << 0) | (1u << (offsetof(NamedItem, note) / sizeof(BSTR)))};

TEST_F(ArraysAndVariants, RecordArraysOwnTheTextsOfTheirRecords)
{
    SAFEARRAY* items = SafeArrayCreateRecordVector(kNamedItem, 0, 2);
    ASSERT_NE(items, nullptr);
    VARTYPE type = 0;
    EXPECT_EQ(SafeArrayGetVartype(items, &type), S_OK);
    EXPECT_EQ(type, VT_RECORD);
    EXPECT_EQ(SafeArrayGetElemsize(items), sizeof(NamedItem));
    RecordDescription described{};
    ASSERT_EQ(SafeArrayGetRecordDescription(items, &described), S_OK);
    EXPECT_EQ(described.guid, kNamedItem.guid);

    // Put copies the record deeply; the caller keeps its own texts.
    NamedItem item{Bstr(u"a.pdf"), 7, Bstr(u"note")};
    const LONG first = 0;
    ASSERT_EQ(SafeArrayPutElement(items, &first, &item), S_OK);
    SysFreeString(item.name);
    SysFreeString(item.note);
    // Moving into the storage hands the texts to the array.
    NamedItem* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(items, reinterpret_cast<void**>(&data)), S_OK);
    // This copies bare pointers: the array now owns the text and frees it when destroyed, so the
    // test must not. The slot was still unfilled, so no earlier text is lost.
    data[1] = {Bstr(u"b.png"), 1, nullptr};
    ASSERT_EQ(SafeArrayUnaccessData(items), S_OK);

    NamedItem read{};
    ASSERT_EQ(SafeArrayGetElement(items, &first, &read), S_OK);
    EXPECT_EQ(std::u16string(read.name), u"a.pdf");
    EXPECT_EQ(read.kind, 7);
    EXPECT_EQ(std::u16string(read.note), u"note");
    SysFreeString(read.name);
    SysFreeString(read.note);

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(items, &copy), S_OK);
    // The original goes first, so the copy can be read only if it has texts of its own.
    EXPECT_EQ(SafeArrayDestroy(items), S_OK);
    const LONG second = 1;
    // read still holds pointers freed above. The call has to overwrite them without freeing them,
    // or badFrees would not stay 0.
    ASSERT_EQ(SafeArrayGetElement(copy, &second, &read), S_OK);
    EXPECT_EQ(std::u16string(read.name), u"b.png");
    EXPECT_EQ(read.note, nullptr);
    SysFreeString(read.name);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);

    SAFEARRAY* empty = SafeArrayCreateRecordVector(kNamedItem, 0, 0);
    ASSERT_NE(empty, nullptr);
    LONG upper = 0;
    EXPECT_EQ(SafeArrayGetUBound(empty, 1, &upper), S_OK);
    // An array without elements has an upper bound one below its lower bound, here 0 - 1, and
    // still has to be destroyed.
    EXPECT_EQ(upper, -1);
    EXPECT_EQ(SafeArrayDestroy(empty), S_OK);
    // Text slots beyond the record's size are refused, as is a record array by plain type.
    EXPECT_EQ(SafeArrayCreateRecordVector({kNamedItem.guid, sizeof(BSTR), 0b10}, 0, 1), nullptr);
    // VT_RECORD by itself tells neither the size of a record nor where its texts lie.
    EXPECT_EQ(SafeArrayCreateVector(VT_RECORD, 0, 1), nullptr);
}
} // namespace
