/*
 * Expands printf-style formats in 8-bit or char16_t text with one template parser. Format reads a
 * conversion into a FieldFormat, fetches the argument with the type its size prefix asks for, and
 * passes it to EmitNumber, EmitString or EmitPadded, which write unit by unit to a sink: a growing
 * string or a bounded buffer. Text of the other width is converted one unit at a time through the
 * active code page. The public functions differ in character type, sink and how they receive the
 * arguments; the parser works on a copy of the va_list.
 */
#include "platform/WideFormat.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <type_traits>

namespace {

// Wrapped so that the formatting functions can share one va_list through a pointer.
struct Arguments {
    va_list list;
};

template <typename CharT>
class StringSink {
public:
    explicit StringSink(std::basic_string<CharT>& out) : m_out(out) {}
    void Put(CharT unit) { m_out.push_back(unit); }

private:
    std::basic_string<CharT>& m_out;
};

// Counts what the whole text needs while storing only what fits. With a capacity of 4, "hello"
// leaves "hel" and a terminator in the buffer, and Finish returns 5.
template <typename CharT>
class BufferSink {
public:
    BufferSink(CharT* buffer, size_t capacity) : m_buffer(buffer), m_capacity(capacity) {}
    void Put(CharT unit)
    {
        // Written as an addition because m_capacity - 1 would wrap for a capacity of 0.
        if (m_length + 1 < m_capacity)
            m_buffer[m_length] = unit;
        ++m_length;
    }
    size_t Finish()
    {
        if (m_capacity > 0)
            m_buffer[std::min(m_length, m_capacity - 1)] = 0;
        return m_length;
    }

private:
    CharT* m_buffer;
    size_t m_capacity;
    size_t m_length = 0;
};

enum class Size { Default, Char, Short, Long, LongLong, Pointer, LongDouble, Wide };

// A precision of -1 means none was given, which differs from 0: "%.0s" prints no text, "%s" all of
// it.
struct FieldFormat {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
    Size size = Size::Default;
};

// The page is looked up once per call, and only when 8-bit and wide text meet.
class PageCache {
public:
    UINT Get()
    {
        if (m_page == 0)
            m_page = GetACP();
        return m_page;
    }

private:
    UINT m_page = 0;
};

// One unit in gives one unit out, so a length counted in the source also holds for the padding of
// the output.
template <typename To, typename From>
To ConvertUnit(From unit, PageCache& page)
{
    if constexpr (std::is_same_v<To, From>)
        return unit;
    else if constexpr (std::is_same_v<To, char16_t>)
        return CodePageByteToWide(static_cast<unsigned char>(unit), page.Get());
    else
        return WideToCodePageByte(unit, page.Get());
}

template <typename CharT, typename Sink>
void Repeat(Sink& sink, CharT unit, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        sink.Put(unit);
}

// Text of known length with the field's width; the '0' flag pads with zeros as the
// platform's printf does for strings too.
template <typename CharT, typename SourceT, typename Sink>
void EmitPadded(Sink& sink, const SourceT* text, size_t length, const FieldFormat& field, PageCache& page)
{
    const size_t width = size_t(field.width);
    // Width 5 and a text of 3 give 2; the comparison keeps the unsigned difference from wrapping
    // when the text is longer.
    const size_t padding = width > length ? width - length : 0;
    if (!field.left)
        Repeat<CharT>(sink, field.zero ? CharT('0') : CharT(' '), padding);
    for (size_t i = 0; i < length; ++i)
        sink.Put(ConvertUnit<CharT>(text[i], page));
    if (field.left)
        Repeat<CharT>(sink, CharT(' '), padding);
}

// The limit is tested before the unit is read, so with a precision the text needs no terminator:
// "%.3s" reads at most three units.
template <typename SourceT>
size_t BoundedLength(const SourceT* text, int precision)
{
    size_t length = 0;
    const size_t limit = precision < 0 ? SIZE_MAX : size_t(precision);
    while (length < limit && text[length] != 0)
        ++length;
    return length;
}

template <typename CharT, typename SourceT, typename Sink>
void EmitString(Sink& sink, const SourceT* text, const FieldFormat& field, PageCache& page)
{
    if (text == nullptr) {
        static constexpr char nullText[] = "(null)";
        // Precision and width apply here too: "%.3s" of a null pointer gives "(nu".
        EmitPadded<CharT>(sink, nullText, BoundedLength(nullText, field.precision), field, page);
        return;
    }
    EmitPadded<CharT>(sink, text, BoundedLength(text, field.precision), field, page);
}

// Numbers go through the C library's printf with a field rebuilt from ours, in which
// every integer is passed as a 64-bit value.
template <typename CharT, typename Sink, typename Value>
void EmitNumber(Sink& sink, const FieldFormat& field, const char* length, char conversion, Value value)
{
    // Built without allocating: flags, two counts of at most 10 digits, length, conversion.
    char cspec[48];
    char* out = cspec;
    *out++ = '%';
    if (field.left)
        *out++ = '-';
    if (field.plus)
        *out++ = '+';
    if (field.space)
        *out++ = ' ';
    if (field.alternate)
        *out++ = '#';
    if (field.zero)
        *out++ = '0';
    // A width of 0 is left out, since a 0 here would read as the flag. The largest count,
    // 2147483647, has 10 digits, so 12 and, with the dot, 13 characters hold it and its
    // terminator.
    if (field.width > 0)
        out += std::snprintf(out, 12, "%d", field.width);
    if (field.precision >= 0)
        out += std::snprintf(out, 13, ".%d", field.precision);
    while (*length != '\0')
        *out++ = *length++;
    *out++ = conversion;
    *out = '\0';

    char local[128];
    // snprintf reports the full length even when local is too small. "%f" of 1e200 needs 201
    // digits, a point and 6 decimals, 208 in all, so it is printed a second time into a string of
    // that size.
    int needed = std::snprintf(local, sizeof local, cspec, value);
    if (needed < 0)
        return;
    if (size_t(needed) < sizeof local) {
        for (int i = 0; i < needed; ++i)
            sink.Put(CharT(static_cast<unsigned char>(local[i])));
        return;
    }
    std::string large(size_t(needed) + 1, '\0');
    std::snprintf(large.data(), large.size(), cspec, value);
    for (int i = 0; i < needed; ++i)
        sink.Put(CharT(static_cast<unsigned char>(large[size_t(i)])));
}

// Arguments shorter than int arrive widened to int, so they are read as int and cut back: "%hhd"
// of 300 gives 44. A single "l" falls to the default and reads 32 bits, the size of long on
// Windows, whatever the size of the compiler's own long.
long long SignedArgument(Size size, Arguments* args)
{
    switch (size) {
    case Size::Char:
        return static_cast<signed char>(va_arg(args->list, int));
    case Size::Short:
        return static_cast<short>(va_arg(args->list, int));
    case Size::LongLong:
        return va_arg(args->list, long long);
    case Size::Pointer:
        return va_arg(args->list, ptrdiff_t);
    default:
        return va_arg(args->list, int32_t);
    }
}

// Going through unsigned types fills the upper half with zeros: "%x" of -1 gives ffffffff, not
// sixteen digits.
unsigned long long UnsignedArgument(Size size, Arguments* args)
{
    switch (size) {
    case Size::Char:
        return static_cast<unsigned char>(va_arg(args->list, unsigned));
    case Size::Short:
        return static_cast<unsigned short>(va_arg(args->list, unsigned));
    case Size::LongLong:
        return va_arg(args->list, unsigned long long);
    case Size::Pointer:
        return va_arg(args->list, size_t);
    default:
        return va_arg(args->list, uint32_t);
    }
}

// Reads a size prefix, if there is one.
template <typename CharT>
Size ReadSize(const CharT*& p)
{
    switch (*p) {
    case 'h':
        ++p;
        if (*p == 'h') {
            ++p;
            return Size::Char;
        }
        return Size::Short;
    case 'l':
        ++p;
        if (*p == 'l') {
            ++p;
            return Size::LongLong;
        }
        return Size::Long;
    case 'w':
        ++p;
        return Size::Wide;
    case 'L':
        ++p;
        return Size::LongDouble;
    case 'j':
        ++p;
        return Size::LongLong;
    case 'z':
    case 't':
        ++p;
        return Size::Pointer;
    case 'I':
        // Compared left to right, so the terminator stops the look ahead. "I64" is 64 bits, "I32"
        // the default 32, and a bare "I" the size of a pointer.
        if (p[1] == '6' && p[2] == '4') {
            p += 3;
            return Size::LongLong;
        }
        if (p[1] == '3' && p[2] == '2') {
            p += 3;
            return Size::Default;
        }
        ++p;
        return Size::Pointer;
    default:
        return Size::Default;
    }
}

// No digits give 0, so "%.f" means precision 0. Too large a count stays at INT_MAX, and INT_MAX *
// 10 + 9 still fits the long long.
template <typename CharT>
int ReadCount(const CharT*& p)
{
    long long value = 0;
    while (*p >= '0' && *p <= '9') {
        value = std::min<long long>(value * 10 + (*p - '0'), INT_MAX);
        ++p;
    }
    return int(value);
}

// Whether a string or character conversion takes the format's own width: "%s"/"%c" do
// unless "h" (8-bit) or "l"/"w" (wide) say otherwise, "%S"/"%C" take the other width.
template <typename CharT>
bool TakesWide(Size size, bool upper)
{
    if (size == Size::Short)
        return false;
    if (size == Size::Long || size == Size::Wide)
        return true;
    const bool formatIsWide = std::is_same_v<CharT, char16_t>;
    return upper ? !formatIsWide : formatIsWide;
}

// What is not a whole conversion stands as written.
template <typename CharT, typename Sink>
void EmitLiteral(Sink& sink, const CharT* begin, const CharT* end)
{
    for (const CharT* q = begin; q < end; ++q)
        sink.Put(*q);
}

// Arguments are taken strictly in the order of the format: a "*" width, a "*" precision, then the
// value. Reading one with the wrong type would upset the ones after it.
template <typename CharT, typename Sink>
void Format(const CharT* format, Arguments* args, Sink& sink)
{
    PageCache page;
    if (format == nullptr)
        return;
    const CharT* p = format;
    while (*p != 0) {
        if (*p != '%') {
            sink.Put(*p++);
            continue;
        }
        const CharT* start = p++;
        FieldFormat field;
        // The continue in the default case skips the step at the bottom, leaving p on the first
        // unit that is not a flag.
        for (bool more = true; more;) {
            switch (*p) {
            case '-': field.left = true; break;
            case '+': field.plus = true; break;
            case ' ': field.space = true; break;
            case '#': field.alternate = true; break;
            case '0': field.zero = true; break;
            default: more = false; continue;
            }
            ++p;
        }
        if (*p == '*') {
            ++p;
            const int width = va_arg(args->list, int);
            // A negative width means left-aligned: -5 becomes '-' with 5. INT_MIN has no positive
            // counterpart in int, so it becomes INT_MAX.
            if (width < 0) {
                field.left = true;
                field.width = width == INT_MIN ? INT_MAX : -width;
            } else {
                field.width = width;
            }
        } else {
            field.width = ReadCount(p);
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                ++p;
                const int precision = va_arg(args->list, int);
                field.precision = precision < 0 ? -1 : precision;
            } else {
                field.precision = ReadCount(p);
            }
        }
        field.size = ReadSize(p);
        // '-' wins over '0', whichever came first.
        if (field.left)
            field.zero = false;
        const CharT conversion = *p;
        // The format ended inside a conversion: "50%" comes out unchanged. p must not step past
        // the terminator.
        if (conversion == 0) {
            EmitLiteral(sink, start, p);
            break;
        }
        ++p;
        switch (conversion) {
        case '%':
            sink.Put(CharT('%'));
            break;
        case 'd':
        case 'i':
            EmitNumber<CharT>(sink, field, "ll", 'd', SignedArgument(field.size, args));
            break;
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            EmitNumber<CharT>(sink, field, "ll", char(conversion),
                              UnsignedArgument(field.size, args));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (field.size == Size::LongDouble)
                EmitNumber<CharT>(sink, field, "L", char(conversion),
                                  va_arg(args->list, long double));
            else
                EmitNumber<CharT>(sink, field, "", char(conversion), va_arg(args->list, double));
            break;
        case 'c':
        case 'C': {
            field.precision = -1;
            const int value = va_arg(args->list, int);
            // Passed as a single unit of length 1, not as a terminated text, so a character of 0
            // is put out as well.
            if (TakesWide<CharT>(field.size, conversion == 'C')) {
                const char16_t unit = char16_t(value);
                EmitPadded<CharT>(sink, &unit, 1, field, page);
            } else {
                const char unit = char(value);
                EmitPadded<CharT>(sink, &unit, 1, field, page);
            }
            break;
        }
        case 's':
        case 'S':
            if (TakesWide<CharT>(field.size, conversion == 'S'))
                EmitString<CharT>(sink, va_arg(args->list, const char16_t*), field, page);
            else
                EmitString<CharT>(sink, va_arg(args->list, const char*), field, page);
            break;
        case 'p': {
            char digits[32];
            const int length = std::snprintf(digits, sizeof digits, "%016llX",
                                             static_cast<unsigned long long>(uintptr_t(
                                                 va_arg(args->list, const void*))));
            // The 16 digits already carry their zeros (0x1F gives 000000000000001F); a wider field
            // is filled with spaces.
            field.zero = false;
            EmitPadded<CharT>(sink, digits, size_t(length), field, page);
            break;
        }
        case 'n':
            // Writing through an argument is refused; the argument is still consumed.
            (void)va_arg(args->list, void*);
            break;
        default:
            // An unknown letter is written with its flags and counts, and takes no argument for
            // itself.
            EmitLiteral(sink, start, p);
            break;
        }
    }
}

template <typename CharT>
std::basic_string<CharT> FormatToString(const CharT* format, va_list args)
{
    std::basic_string<CharT> out;
    StringSink<CharT> sink(out);
    Arguments copy;
    // Reading a copy leaves the caller's list where it was, so the caller can use it again and
    // must still end it.
    va_copy(copy.list, args);
    Format(format, &copy, sink);
    va_end(copy.list);
    return out;
}

// The result is the untruncated length without the terminator, so a result equal to or above
// capacity means the text did not fit.
template <typename CharT>
size_t FormatToBuffer(CharT* buffer, size_t capacity, const CharT* format, va_list args)
{
    BufferSink<CharT> sink(buffer, capacity);
    Arguments copy;
    va_copy(copy.list, args);
    Format(format, &copy, sink);
    va_end(copy.list);
    return sink.Finish();
}

} // namespace

WideString WideFormatV(LPCWSTR format, va_list args)
{
    return FormatToString(format, args);
}

WideString WideFormat(LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    WideString out = FormatToString(format, args);
    va_end(args);
    return out;
}

std::string NarrowFormatV(LPCSTR format, va_list args)
{
    // The format's type selects the char parser, in which a plain "%s" takes 8-bit text and "%S"
    // wide text.
    return FormatToString(format, args);
}

std::string NarrowFormat(LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = FormatToString(format, args);
    va_end(args);
    return out;
}

// A null format leaves an empty, terminated text when capacity is above 0, and returns 0.
size_t WideFormatToBuffer(LPWSTR buffer, size_t capacity, LPCWSTR format, va_list args)
{
    return FormatToBuffer(buffer, capacity, format, args);
}

size_t NarrowFormatToBuffer(LPSTR buffer, size_t capacity, LPCSTR format, va_list args)
{
    return FormatToBuffer(buffer, capacity, format, args);
}
