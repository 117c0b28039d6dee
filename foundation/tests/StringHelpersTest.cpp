/*
 * Checks the bounded string helpers, wide and narrow, and the hook they call when a text does not
 * fit. In the first half a recording hook replaces the default one, and RunCases drives tables of
 * cases that compare the buffer, the bytes behind its capacity and the reported call. The second
 * half keeps the default hook and compares the record it stores in the registry with one built by
 * Expected. The hook is global, so the first fixture must put the old one back for the second to
 * work.
 */
#include "foundation/RegistryAccess.h"
#include "foundation/StringHelpers.h"
#include "platform/CodePage.h"
#include "platform/WideFormat.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Holds the arguments of one hook call. The source is compared by address, so an expected call
// must name the very pointer that was passed to the helper. The helper's name is copied and
// compared as text.
struct HookCall {
    const void* source;
    int sourceIsWide;
    int capacity;
    int sourceLength;
    std::u16string helperName;

    bool operator==(const HookCall&) const = default;
};

// Lets googletest print a mismatch readably; the name goes through UTF-8 because a narrow stream
// does not print char16_t text.
std::ostream& operator<<(std::ostream& out, const HookCall& call)
{
    return out << "(" << call.source << ", " << call.sourceIsWide << ", " << call.capacity << ", "
               << call.sourceLength << ", " << WideToUtf8(call.helperName) << ")";
}

// Global because the hook is a plain function pointer and has no object to carry its results.
std::vector<HookCall> recordedCalls;

void RecordingHook(LPCVOID source, int sourceIsWide, int capacity, int sourceLength,
                   LPCWSTR helperName)
{
    recordedCalls.push_back({source, sourceIsWide, capacity, sourceLength, helperName});
}

class StringHelpersTest : public testing::Test {
protected:
    void SetUp() override
    {
        recordedCalls.clear();
        // Swaps and remembers the hook in one step. TearDown restores it, which FailureRecordTest
        // depends on, as it asserts that the default hook is installed.
        m_previous = StringOpErrorHook.exchange(&RecordingHook);
    }
    void TearDown() override { StringOpErrorHook.store(m_previous); }

private:
    StringOpErrorFunction m_previous = nullptr;
};

// One row of a table. The capacity is given twice, here for the checks and inside the operation
// for the helper, and the two must agree. An empty call means that the hook must stay silent.
template <typename CharT>
struct Case {
    const char* label;
    std::basic_string<CharT> initial; // written with a terminator after it
    int capacity;
    std::function<void(CharT*)> operation;
    std::basic_string<CharT> expected; // up to the terminator afterwards
    std::optional<HookCall> call;
};

// Every case runs on a larger buffer, so a write past the capacity shows as a changed
// sentinel.
template <typename CharT>
void RunCases(const std::vector<Case<CharT>>& cases)
{
    // Must stay larger than any capacity in the tables, at present 8 at most, and leave room for
    // the initial text and its terminator.
    constexpr size_t kBufferSize = 16;
    for (const Case<CharT>& c : cases) {
        SCOPED_TRACE(c.label);
        recordedCalls.clear();
        CharT buffer[kBufferSize];
        std::fill(std::begin(buffer), std::end(buffer), CharT('Z'));
        std::copy(c.initial.begin(), c.initial.end(), buffer);
        buffer[c.initial.size()] = 0;
        CharT before[kBufferSize];
        // Taken after the terminator is written, so the comparison below sees only what the
        // operation changed.
        std::copy(std::begin(buffer), std::end(buffer), before);

        c.operation(buffer);

        EXPECT_EQ(std::basic_string<CharT>(buffer), c.expected);
        const bool unchanged = std::equal(std::begin(buffer), std::end(buffer), before);
        // A positive capacity allows two outcomes: the buffer is untouched, or it has a terminator
        // within the capacity. What lies behind the capacity must be the same either way. With a
        // capacity of 0 or less nothing may change, and the conversion to size_t is avoided.
        if (c.capacity > 0) {
            const size_t end = size_t(c.capacity);
            EXPECT_TRUE(unchanged || std::find(buffer, buffer + end, CharT(0)) != buffer + end)
                << "changed and not terminated";
            EXPECT_TRUE(std::equal(buffer + end, std::end(buffer), before + end));
        } else {
            EXPECT_TRUE(unchanged);
        }
        if (c.call) {
            // ASSERT protects the access to the first element below.
            ASSERT_EQ(recordedCalls.size(), 1u);
            EXPECT_EQ(recordedCalls[0], *c.call);
        } else {
            // The message is built only if the check fails, and then there is a first element to
            // print.
            EXPECT_TRUE(recordedCalls.empty()) << recordedCalls[0];
        }
    }
}

// The capacity includes the terminator: with 4, "abc" fits without a report, while "abcd" is cut
// to "abc" and reported. A capacity of 0 or -1 changes nothing but is reported. A null source is
// no error: it gives an empty text and no report.
TEST_F(StringHelpersTest, WideHelpers)
{
    // Named pointers instead of literals in the rows, so that the helper and the expected call
    // share one address.
    const char16_t* abc = u"abc";
    const char16_t* abcd = u"abcd";
    const char16_t* cd = u"cd";
    const char16_t* cde = u"cde";
    // The print helpers report the format as their source. "ab-12" and its terminator fill a
    // capacity of 6; with 123 the last digit is cut and the hook is called.
    const char16_t* format = u"%s-%d";
    const std::u16string u = u"vh_strcpyW";
    // The source length in a report is -1 except for vh_strncpyW, which passes its count on, even
    // a negative one. Appending looks for the destination's terminator within the capacity only:
    // "abcd" with 4 has none there, so it stays as it is and the call is reported.
    RunCases<char16_t>({
        {"copy fits", u"", 8, [&](LPWSTR b) { vh_strcpyW(b, 8, abc); }, u"abc", {}},
        {"copy exactly full", u"", 4, [&](LPWSTR b) { vh_strcpyW(b, 4, abc); }, u"abc", {}},
        {"copy over by one", u"", 4, [&](LPWSTR b) { vh_strcpyW(b, 4, abcd); }, u"abc",
         HookCall{abcd, 1, 4, -1, u}},
        {"copy capacity 0", u"old", 0, [&](LPWSTR b) { vh_strcpyW(b, 0, abc); }, u"old",
         HookCall{abc, 1, 0, -1, u}},
        {"copy capacity -1", u"old", -1, [&](LPWSTR b) { vh_strcpyW(b, -1, abc); }, u"old",
         HookCall{abc, 1, -1, -1, u}},
        {"copy null source", u"old", 4, [&](LPWSTR b) { vh_strcpyW(b, 4, nullptr); }, u"", {}},

        {"ncopy part", u"", 8, [&](LPWSTR b) { vh_strncpyW(b, 8, abcd, 2); }, u"ab", {}},
        {"ncopy stops at terminator", u"", 8, [&](LPWSTR b) { vh_strncpyW(b, 8, abc, 10); },
         u"abc", {}},
        {"ncopy exactly full", u"", 4, [&](LPWSTR b) { vh_strncpyW(b, 4, abcd, 3); }, u"abc", {}},
        {"ncopy over by one", u"", 4, [&](LPWSTR b) { vh_strncpyW(b, 4, abcd, 4); }, u"abc",
         HookCall{abcd, 1, 4, 4, u"vh_strncpyW"}},
        {"ncopy capacity 0", u"old", 0, [&](LPWSTR b) { vh_strncpyW(b, 0, abc, 2); }, u"old",
         HookCall{abc, 1, 0, 2, u"vh_strncpyW"}},
        {"ncopy capacity -1", u"old", -1, [&](LPWSTR b) { vh_strncpyW(b, -1, abc, 2); }, u"old",
         HookCall{abc, 1, -1, 2, u"vh_strncpyW"}},
        {"ncopy negative count", u"old", 4, [&](LPWSTR b) { vh_strncpyW(b, 4, abc, -2); }, u"",
         HookCall{abc, 1, 4, -2, u"vh_strncpyW"}},

        {"cat fits", u"ab", 8, [&](LPWSTR b) { vh_strcatW(b, cd, 8); }, u"abcd", {}},
        {"cat exactly full", u"ab", 5, [&](LPWSTR b) { vh_strcatW(b, cd, 5); }, u"abcd", {}},
        {"cat over by one", u"ab", 5, [&](LPWSTR b) { vh_strcatW(b, cde, 5); }, u"abcd",
         HookCall{cde, 1, 5, -1, u"vh_strcatW"}},
        {"cat into full destination", u"abcd", 5, [&](LPWSTR b) { vh_strcatW(b, cd, 5); },
         u"abcd", HookCall{cd, 1, 5, -1, u"vh_strcatW"}},
        {"cat destination without terminator", u"abcd", 4,
         [&](LPWSTR b) { vh_strcatW(b, cd, 4); }, u"abcd", HookCall{cd, 1, 4, -1, u"vh_strcatW"}},
        {"cat capacity 0", u"ab", 0, [&](LPWSTR b) { vh_strcatW(b, cd, 0); }, u"ab",
         HookCall{cd, 1, 0, -1, u"vh_strcatW"}},
        {"cat capacity -1", u"ab", -1, [&](LPWSTR b) { vh_strcatW(b, cd, -1); }, u"ab",
         HookCall{cd, 1, -1, -1, u"vh_strcatW"}},

        {"print exactly full", u"", 6, [&](LPWSTR b) { vh_snprintfW(b, 6, format, u"ab", 12); },
         u"ab-12", {}},
        {"print over by one", u"", 6, [&](LPWSTR b) { vh_snprintfW(b, 6, format, u"ab", 123); },
         u"ab-12", HookCall{format, 1, 6, -1, u"vh_snprintfW"}},
        {"print capacity 0", u"old", 0, [&](LPWSTR b) { vh_snprintfW(b, 0, format, u"a", 1); },
         u"old", HookCall{format, 1, 0, -1, u"vh_snprintfW"}},
        {"print capacity -1", u"old", -1,
         [&](LPWSTR b) { vh_snprintfW(b, -1, format, u"a", 1); }, u"old",
         HookCall{format, 1, -1, -1, u"vh_snprintfW"}},
    });
}

TEST_F(StringHelpersTest, NarrowHelpers)
{
    const char* abc = "abc";
    const char* abcd = "abcd";
    const char* cd = "cd";
    const char* cde = "cde";
    const char* format = "%s-%ld";
    // The second value of the expected calls is 0 here, for a narrow source. "ab--12" has six
    // characters and needs a capacity of 7; with 6 it loses the last digit and is reported.
    RunCases<char>({
        {"copy exactly full", "", 4, [&](LPSTR b) { vh_strcpyA(b, 4, abc); }, "abc", {}},
        {"copy over by one", "", 4, [&](LPSTR b) { vh_strcpyA(b, 4, abcd); }, "abc",
         HookCall{abcd, 0, 4, -1, u"vh_strcpyA"}},
        {"copy capacity 0", "old", 0, [&](LPSTR b) { vh_strcpyA(b, 0, abc); }, "old",
         HookCall{abc, 0, 0, -1, u"vh_strcpyA"}},
        {"copy capacity -1", "old", -1, [&](LPSTR b) { vh_strcpyA(b, -1, abc); }, "old",
         HookCall{abc, 0, -1, -1, u"vh_strcpyA"}},
        {"cat exactly full", "ab", 5, [&](LPSTR b) { vh_strcatA(b, cd, 5); }, "abcd", {}},
        {"cat over by one", "ab", 5, [&](LPSTR b) { vh_strcatA(b, cde, 5); }, "abcd",
         HookCall{cde, 0, 5, -1, u"vh_strcatA"}},
        {"cat destination without terminator", "abcd", 4, [&](LPSTR b) { vh_strcatA(b, cd, 4); },
         "abcd", HookCall{cd, 0, 4, -1, u"vh_strcatA"}},
        {"cat capacity 0", "ab", 0, [&](LPSTR b) { vh_strcatA(b, cd, 0); }, "ab",
         HookCall{cd, 0, 0, -1, u"vh_strcatA"}},
        {"print exactly full", "", 6, [&](LPSTR b) { vh_snprintfA(b, 6, format, "ab", -12); },
         "ab--1", HookCall{format, 0, 6, -1, u"vh_snprintfA"}},
        {"print fits", "", 7, [&](LPSTR b) { vh_snprintfA(b, 7, format, "ab", -12); }, "ab--12",
         {}},
        {"print capacity -1", "old", -1, [&](LPSTR b) { vh_snprintfA(b, -1, format, "a", 1); },
         "old", HookCall{format, 0, -1, -1, u"vh_snprintfA"}},
    });
}

// The stored failure record, written by the default hook.
class FailureRecordTest : public testing::Test {
protected:
    // The record needs the main key to exist before the hook writes to it. Code page 1250 decides
    // how the bytes of a narrow source appear in the record.
    void SetUp() override
    {
        ASSERT_EQ(StringOpErrorHook.load(), &OnStringOpError);
        ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
        SetSystemCodePage(1250);
    }

    static QString Record()
    {
        return GetRegString(u"#Stat_LastStrOpError", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }

    static QString Expected(const char16_t* helper, int wide, int length, const void* source,
                            int capacity, const std::u16string& content)
    {
        char path[4096];
        // readlink adds no terminator, which is why the path below is built from the returned
        // size.
        const ssize_t size = readlink("/proc/self/exe", path, sizeof path);
        // Compared character by character with the stored record, so the spelling, the spaces and
        // the order of the fields have to stay as they are. The source address appears as a signed
        // decimal number, and DstLen is the capacity passed to the helper.
        const std::u16string text = WideFormat(
            u"Mdoule: [%S], Fun: [%s], SrcIsUni: [%d], SrcLen: [%d], SrcPtr: [%I64d], "
            u"DstLen: [%d], SrcContent: [%s]",
            std::string(path, size_t(size)).c_str(), helper, wide, length,
            static_cast<long long>(reinterpret_cast<intptr_t>(source)), capacity,
            content.c_str());
        return QString::fromStdU16String(text);
    }
};

TEST_F(FailureRecordTest, LongSourceIsCutAndItsContentCapped)
{
    std::u16string source;
    for (int i = 0; i < 300; ++i)
        source += char16_t(u'A' + i % 26);
    char16_t buffer[260];
    // Two different limits apply: the buffer receives 259 of the 300 characters and a terminator,
    // the record only the first 256.
    vh_strcpyW(buffer, 260, source.c_str());

    EXPECT_EQ(std::u16string(buffer), source.substr(0, 259));
    EXPECT_EQ(Record(), Expected(u"vh_strcpyW", 1, -1, source.c_str(), 260, source.substr(0, 256)));
}

TEST_F(FailureRecordTest, CountedSourceIsNotReadPastItsCount)
{
    // Exactly ten characters on the heap with no terminator: reading an eleventh fails
    // under the address sanitizer.
    const auto source = std::make_unique<char16_t[]>(10);
    std::copy_n(u"0123456789", 10, source.get());
    char16_t buffer[5];
    // The buffer has room for four of the ten characters, but the record shows the ten that the
    // count covers.
    vh_strncpyW(buffer, 5, source.get(), 10);

    EXPECT_EQ(std::u16string(buffer), u"0123");
    EXPECT_EQ(Record(), Expected(u"vh_strncpyW", 1, 10, source.get(), 5, u"0123456789"));
}

TEST_F(FailureRecordTest, NarrowSourceGoesThroughTheCodePage)
{
    // In code page 1250 the first three bytes are ą, ć and ś. One byte and the terminator fill the
    // buffer, while the record holds the whole source converted to Unicode.
    const char* source = "\xB9\xE6\x9C!";
    char buffer[2];
    vh_strcpyA(buffer, 2, source);

    EXPECT_EQ(std::string(buffer), "\xB9");
    EXPECT_EQ(Record(), Expected(u"vh_strcpyA", 0, -1, source, 2, u"\u0105\u0107\u015B!"));
}

TEST_F(FailureRecordTest, UnreadableSourceIsNamedSo)
{
    for (const void* source : {static_cast<const void*>(nullptr),
                               reinterpret_cast<const void*>(uintptr_t(0x1234))}) {
        // Calls the hook directly, because vh_strcpyW treats a null source as empty text and
        // reports nothing. For both addresses the record keeps the pointer's value and puts a
        // fixed marker in place of the content.
        OnStringOpError(source, 1, 16, -1, u"vh_strcpyW");
        EXPECT_EQ(Record(), Expected(u"vh_strcpyW", 1, -1, source, 16, u"**INVALID PRT***"));
        // The flag is recorded as passed, 7 and not 1.
        OnStringOpError(source, 7, 16, -1, u"vh_strcpyW");
        EXPECT_EQ(Record(), Expected(u"vh_strcpyW", 7, -1, source, 16, u"**INVALID PRT***"));
    }
}

} // namespace
