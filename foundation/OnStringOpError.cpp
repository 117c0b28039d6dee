#include "foundation/StringHelpers.h"

#include "foundation/RegistryAccess.h"
#include "platform/CodePage.h"
#include "platform/WideFormat.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

std::atomic<StringOpErrorFunction> StringOpErrorHook{&OnStringOpError};

namespace {

// Enough of a source to recognise it, and not the whole of a buffer that holds a secret.
constexpr size_t kMaxRecordedContent = 256;

WideString ModulePath()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    WideString wide = Utf8ToWide(std::string_view(path, length > 0 ? size_t(length) : 0));
    if (wide.size() > size_t(MAX_PATH))
        wide.resize(size_t(MAX_PATH));
    return wide;
}

// Linux cannot test a pointer for readability; the null page is taken as unreadable.
bool IsReadable(LPCVOID pointer)
{
    return reinterpret_cast<uintptr_t>(pointer) >= 0x10000;
}

WideString SourceContent(LPCVOID source, int sourceIsWide, int sourceLength)
{
    if (!IsReadable(source))
        return u"**INVALID PRT***";
    size_t limit = kMaxRecordedContent;
    if (sourceLength >= 0)
        limit = std::min(limit, size_t(sourceLength));
    if (sourceIsWide == 0) {
        const auto* narrow = static_cast<const char*>(source);
        return CodePageToWide(std::string_view(narrow, strnlen(narrow, limit)));
    }
    const auto* wide = static_cast<LPCWSTR>(source);
    return WideString(wide, WideLengthBounded(wide, limit));
}

// The registry layer may itself use the helpers; a failure there must not recurse.
thread_local bool insideHook = false;

} // namespace

void OnStringOpError(LPCVOID source, int sourceIsWide, int capacity, int sourceLength,
                     LPCWSTR helperName)
{
    if (insideHook)
        return;
    insideHook = true;
    const WideString module = ModulePath();
    WideString record = WideFormat(
        u"Mdoule: [%s], Fun: [%s], SrcIsUni: [%d], SrcLen: [%d], SrcPtr: [%I64d], DstLen: [%d], "
        u"SrcContent: [",
        module.c_str(), helperName, sourceIsWide, sourceLength,
        static_cast<long long>(reinterpret_cast<intptr_t>(source)), capacity);
    record += SourceContent(source, sourceIsWide, sourceLength);
    record += u']';
    WriteRegString(u"#Stat_LastStrOpError", QString::fromUtf16(record.data(), qsizetype(record.size())),
                   CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    insideHook = false;
}
