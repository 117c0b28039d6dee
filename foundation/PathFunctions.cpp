/*
 * Edits and examines path strings, mostly through templates shared by the 8-bit and UTF-16 entry
 * points. FileNameStart and ExtensionStart find the cut points for stripping in place. Joining and
 * canonicalizing instead build a fresh string in Canonical and hand it to CopyOut, which checks
 * the size before it touches the caller's buffer. The work is on text alone; the file system is
 * not consulted.
 */
#include "foundation/PathFunctions.h"

#include "platform/HResult.h"

#include <QString>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// One implementation for both character widths: every character the functions look at is
// ASCII, which the system code page keeps.
namespace {
template <class Char>
bool IsSeparator(Char c)
{
    return c == Char('\\') || c == Char('/');
}

template <class Char>
size_t Length(const Char* text)
{
    return std::char_traits<Char>::length(text);
}

// Where the file name part begins: after the last separator that is not the last character.
template <class Char>
size_t FileNameStart(std::basic_string_view<Char> path)
{
    // A separator counts only when a non-separator follows it, so "a/b/" gives 2 and keeps "b/".
    // Writing the bound as i + 1 < size also keeps an empty path from wrapping below zero.
    size_t start = 0;
    for (size_t i = 0; i + 1 < path.size(); ++i)
        if (IsSeparator(path[i]) && !IsSeparator(path[i + 1]))
            start = i + 1;
    return start;
}

template <class Char>
size_t ExtensionStart(std::basic_string_view<Char> path)
{
    // The path's size stands for "no extension"; that is where the NUL sits, so callers can write
    // or point there. A later dot replaces an earlier one ("a.tar.gz" gives 5), and a separator or
    // blank discards it ("v1.2/readme" gives 11, its length).
    size_t dot = path.size();
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsSeparator(path[i]) || path[i] == Char(' '))
            dot = path.size();
        else if (path[i] == Char('.'))
            dot = i;
    }
    return dot;
}

template <class Char>
void StripPath(Char* path)
{
    if (!path)
        return;
    const size_t length = Length(path);
    const size_t start = FileNameStart(std::basic_string_view<Char>(path, length));
    // Source and destination overlap, hence memmove; the + 1 carries the terminating NUL along.
    std::memmove(path, path + start, (length - start + 1) * sizeof(Char));
}

template <class Char>
void RemoveExtension(Char* path)
{
    if (path)
        path[ExtensionStart(std::basic_string_view<Char>(path))] = Char(0);
}

template <class Char>
std::basic_string<Char> Canonical(std::basic_string_view<Char> path)
{
    using String = std::basic_string<Char>;
    std::vector<std::basic_string_view<Char>> parts;
    size_t at = 0;
    while (at < path.size()) {
        size_t end = at;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        const std::basic_string_view<Char> part = path.substr(at, end - at);
        // A ".." with nothing left to take away is dropped, even in a relative path: "../a"
        // becomes "a" and "/a/../../b" becomes "/b". Empty parts from doubled separators vanish
        // below, so "a//./b" becomes "a/b".
        if (part.size() == 2 && part[0] == Char('.') && part[1] == Char('.')) {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && !(part.size() == 1 && part[0] == Char('.'))) {
            parts.push_back(part);
        }
        at = end + 1;
    }
    String result;
    // Splitting loses the leading separators; one is put back, so "//a" becomes "/a".
    if (!path.empty() && IsSeparator(path.front()))
        result += Char('/');
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += Char('/');
        result.append(parts[i]);
    }
    // Without the check for parts, a lone "/" would come out as "//".
    if (!parts.empty() && IsSeparator(path.back()))
        result += Char('/');
    return result;
}

template <class Char>
BOOL CopyOut(const std::basic_string<Char>& text, Char* out)
{
    // The limit leaves room for the NUL, and testing it before the copy leaves out unchanged on
    // failure.
    if (!out || text.size() >= size_t(MAX_PATH))
        return FALSE;
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = Char(0);
    return TRUE;
}

template <class Char>
BOOL Append(Char* path, const Char* more)
{
    if (!path)
        return FALSE;
    std::basic_string_view<Char> tail = more ? std::basic_string_view<Char>(more) : std::basic_string_view<Char>();
    while (!tail.empty() && IsSeparator(tail.front()))
        tail.remove_prefix(1);
    // An empty path gets no separator, so appending "/b" to it gives "b" and not an absolute path.
    // A null more just canonicalizes path itself.
    std::basic_string<Char> joined(path);
    if (!joined.empty() && !tail.empty() && !IsSeparator(joined.back()))
        joined += Char('/');
    joined.append(tail);
    return CopyOut(Canonical(std::basic_string_view<Char>(joined)), path);
}

template <class Char>
BOOL Canonicalize(Char* out, const Char* in)
{
    if (!in)
        return FALSE;
    // The result is built apart from both buffers, so out may be the same buffer as in.
    return CopyOut(Canonical(std::basic_string_view<Char>(in)), out);
}
} // namespace

void PathRemoveExtensionDyn(LPWSTR path)
{
    RemoveExtension(path);
}

void PathRemoveExtensionA(LPSTR path)
{
    RemoveExtension(path);
}

void PathStripPathDyn(LPWSTR path)
{
    StripPath(path);
}

void PathStripPathA(LPSTR path)
{
    StripPath(path);
}

BOOL PathIsRelativeDyn(LPCWSTR path)
{
    return path && IsSeparator(path[0]) ? FALSE : TRUE;
}

BOOL PathRemoveFileSpecDyn(LPWSTR path)
{
    if (!path)
        return FALSE;
    const size_t length = Length(path);
    size_t root = 0;
    // The scan starts behind the root, so a root separator is never the cut: "/a" becomes "/",
    // "a/b/" becomes "a/b", and "file" becomes empty with TRUE. An empty path or a bare root
    // leaves cut at the length, which gives FALSE.
    if (length > 0 && IsSeparator(path[0]))
        root = length > 1 && IsSeparator(path[1]) ? 2 : 1;
    size_t cut = root;
    for (size_t i = root; i < length; ++i)
        if (IsSeparator(path[i]))
            cut = i;
    if (cut >= length)
        return FALSE;
    path[cut] = u'\0';
    return TRUE;
}

LPCWSTR PathFindExtensionDyn(LPCWSTR path)
{
    return path ? path + ExtensionStart(std::u16string_view(path)) : nullptr;
}

HRESULT PathCreateFromUrlDyn(LPCWSTR url, LPWSTR path, LPDWORD pathLength, DWORD /*reserved*/)
{
    if (!url || !path || !pathLength)
        return E_INVALIDARG;
    const QUrl parsed(QString::fromUtf16(url));
    if (!parsed.isValid() || !parsed.isLocalFile())
        return E_INVALIDARG;
    const QString local = parsed.toLocalFile();
    // size() leaves out the NUL, so a path of 10 units needs a buffer of 11. Nothing is written to
    // path on this exit.
    if (DWORD(local.size()) + 1 > *pathLength) {
        *pathLength = DWORD(local.size()) + 1;
        return E_POINTER;
    }
    std::copy_n(local.utf16(), local.size(), path);
    path[local.size()] = u'\0';
    *pathLength = DWORD(local.size());
    return S_OK;
}

BOOL PathAppendDyn(LPWSTR path, LPCWSTR more)
{
    return Append(path, more);
}

BOOL PathAppendDyn(LPSTR path, LPCSTR more)
{
    return Append(path, more);
}

BOOL PathCanonicalizeDyn(LPSTR out, LPCSTR in)
{
    return Canonicalize(out, in);
}

BOOL PathCanonicalizeDyn(LPWSTR out, LPCWSTR in)
{
    return Canonicalize(out, in);
}
