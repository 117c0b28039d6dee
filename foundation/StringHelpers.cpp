/*
 * Bounded copy, append and print share one pattern: a thin exported helper passes its own name to
 * a template, which checks the buffer and does the work for wide and narrow characters alike.
 * CopyBounded is the common core of copying and appending, while printing hands the buffer to a
 * formatter from the platform layer. Failures go through Report and control then returns normally,
 * so a caller learns of a cut text only through the hook.
 */
#include "foundation/StringHelpers.h"

#include "platform/WideFormat.h"

#include <cstdarg>
#include <cstdint>

namespace {

// The hook is loaded once, so the null test and the call use the same pointer even if another
// thread exchanges it in between.
void Report(LPCVOID source, int sourceIsWide, int capacity, int sourceLength, LPCWSTR helperName)
{
    if (const StringOpErrorFunction hook = StringOpErrorHook.load())
        hook(source, sourceIsWide, capacity, sourceLength, helperName);
}

// Copies up to maxCount units of source (fewer at its terminator) into a buffer of
// capacity > 0 units and terminates it; false when the copy had to be cut.
template <typename CharT>
bool CopyBounded(CharT* destination, size_t capacity, const CharT* source, size_t maxCount)
{
    // The count is tested before source[i] is read, so a source without a terminator is not read
    // past maxCount. With capacity 4, "abc" fits and gives true; "abcd" stops at i = 3, leaves
    // "abc" and gives false.
    size_t i = 0;
    for (; source != nullptr && i < maxCount && source[i] != 0; ++i) {
        if (i + 1 >= capacity) {
            destination[i] = 0;
            return false;
        }
        destination[i] = source[i];
    }
    destination[i] = 0;
    return true;
}

template <typename CharT>
void Copy(CharT* destination, int capacity, const CharT* source, LPCWSTR helperName)
{
    // The hook gets the source as an untyped pointer; this flag tells it the character width.
    constexpr int wide = sizeof(CharT) == sizeof(WCHAR);
    if (capacity <= 0 || destination == nullptr) {
        Report(source, wide, capacity, -1, helperName);
        return;
    }
    if (!CopyBounded(destination, size_t(capacity), source, SIZE_MAX))
        Report(source, wide, capacity, -1, helperName);
}

template <typename CharT>
void Append(CharT* destination, const CharT* source, int capacity, LPCWSTR helperName)
{
    constexpr int wide = sizeof(CharT) == sizeof(WCHAR);
    if (capacity <= 0 || destination == nullptr) {
        Report(source, wide, capacity, -1, helperName);
        return;
    }
    // The search for the end stops at capacity, so an unterminated buffer is not read beyond its
    // size. With capacity 8 and "abcde" present, 3 units remain: two characters and the
    // terminator.
    size_t length = 0;
    while (length < size_t(capacity) && destination[length] != 0)
        ++length;
    if (length == size_t(capacity)) {
        Report(source, wide, capacity, -1, helperName);
        return;
    }
    if (!CopyBounded(destination + length, size_t(capacity) - length, source, SIZE_MAX))
        Report(source, wide, capacity, -1, helperName);
}

template <typename CharT>
void Print(CharT* destination, int capacity, const CharT* format, va_list args,
           size_t (*formatToBuffer)(CharT*, size_t, const CharT*, va_list), LPCWSTR helperName)
{
    constexpr int wide = sizeof(CharT) == sizeof(WCHAR);
    if (capacity <= 0 || destination == nullptr) {
        Report(format, wide, capacity, -1, helperName);
        return;
    }
    // A result equal to capacity already counts as cut, because the terminator needs a unit: with
    // capacity 8, a result of 7 fits and 8 is reported.
    if (formatToBuffer(destination, size_t(capacity), format, args) >= size_t(capacity))
        Report(format, wide, capacity, -1, helperName);
}

} // namespace

void vh_strcpyW(LPWSTR destination, int capacity, LPCWSTR source)
{
    Copy(destination, capacity, source, u"vh_strcpyW");
}

void vh_strcpyA(LPSTR destination, int capacity, LPCSTR source)
{
    Copy(destination, capacity, source, u"vh_strcpyA");
}

void vh_strncpyW(LPWSTR destination, int capacity, LPCWSTR source, int count)
{
    if (capacity <= 0 || destination == nullptr) {
        Report(source, 1, capacity, count, u"vh_strncpyW");
        return;
    }
    // Must come before the cast to size_t, which would turn a negative count into a huge limit.
    if (count < 0) {
        destination[0] = 0;
        Report(source, 1, capacity, count, u"vh_strncpyW");
        return;
    }
    if (!CopyBounded(destination, size_t(capacity), source, size_t(count)))
        Report(source, 1, capacity, count, u"vh_strncpyW");
}

void vh_strcatW(LPWSTR destination, LPCWSTR source, int capacity)
{
    Append(destination, source, capacity, u"vh_strcatW");
}

void vh_strcatA(LPSTR destination, LPCSTR source, int capacity)
{
    Append(destination, source, capacity, u"vh_strcatA");
}

void vh_snprintfW(LPWSTR destination, int capacity, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    Print(destination, capacity, format, args, &WideFormatToBuffer, u"vh_snprintfW");
    va_end(args);
}

void vh_snprintfA(LPSTR destination, int capacity, LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    Print(destination, capacity, format, args, &NarrowFormatToBuffer, u"vh_snprintfA");
    va_end(args);
}
