/*
 * Reduces a word to a short sound code, so that spellings that sound alike can share a key: KNIGHT
 * and NIGHT both give NT. MakePhoneticKey cuts, upper-cases and folds the word, then walks it from
 * left to right. At each letter it codes, KeyWalk::Code looks at the neighbours and answers with
 * up to two code letters and a count of following letters to pass over. The walk itself keeps no
 * state; the position and the growing key live in the loop.
 */
#include "modules/spellcheck/core/PhoneticKey.h"

#include "modules/spellcheck/core/SpellText.h"

#include <algorithm>

namespace {

constexpr size_t kMaxSourceBytes = 1000;

// One letter's code: up to two letters, and how many following letters it consumes.
struct LetterCode {
    char first = 0;
    char second = 0;
    // Counts letters beyond the current one, since the loop in MakePhoneticKey adds its own step
    // of one.
    size_t skip = 0;

    void Set(char a, char b = 0)
    {
        first = a;
        second = b;
    }
    void None() { Set(0); }
};

// Keeps a reference, so the word must outlive the walk.
class KeyWalk {
public:
    explicit KeyWalk(const std::string& word)
        : m_word(word)
    {
    }

    // The byte at a position; past the end reads as zero.
    unsigned char At(size_t pos) const { return pos < m_word.size() ? static_cast<unsigned char>(m_word[pos]) : 0; }

    // Later tests in a case can override earlier ones, so their order is part of the rule. A
    // letter whose case sets nothing adds nothing to the key. The previous byte is read from the
    // word, even when an earlier skip consumed it.
    LetterCode Code(size_t i) const
    {
        // Tests read next and after from the current position, which a skip inside the
        // same rule has already moved.
        LetterCode code;
        auto pos = [&] { return i + code.skip; };
        auto next = [&] { return At(pos() + 1); };
        auto after = [&] { return At(pos() + 2); };
        const unsigned char prev = i > 0 ? At(i - 1) : 0;
        switch (At(i)) {
        case 'A':
            if (i == 0 && next() == 'E') {
                code.Set('E');
                code.skip = 1;
            }
            break;
        case 'E': case 'I': case 'O': case 'U':
            break;
        case 'B':
            if (next() != 'R')
                code.Set('B');
            break;
        case 'C':
            code.Set('K');
            // For CHIA the first test moves on by one, so the second sees IA behind the H and the
            // skip ends at 3.
            if (next() == 'H') {
                code.Set('X');
                code.skip += 1;
            }
            if (next() == 'I' && after() == 'A') {
                code.Set('X');
                code.skip += 2;
            }
            if (next() == 'Y')
                code.Set('S');
            if (next() == 'Q')
                code.None();
            break;
        case 'D':
            if (next() != 0)
                code.Set('D');
            break;
        case 'F': case 'V':
            code.Set('F');
            break;
        case 'G':
            if (next() == 'H' && after() == 'T') {
                code.Set('T');
                code.skip = 2;
            } else if (next() == 'H') {
                // The H is not consumed here, so the walk codes it next: the key of GHOST starts
                // with JH.
                if (IsVowel(after()) || after() == 0)
                    code.Set('J');
            } else {
                code.Set('J');
                if (i == 0 && next() == 'N') {
                    code.Set('N');
                    code.skip += 1;
                }
                if (next() == 'N')
                    code.skip += 1;
            }
            break;
        case 'H':
            if (!(IsVowel(prev) && !IsVowel(next())))
                code.Set('H');
            break;
        case 'J':
            code.Set('J');
            break;
        case 'K':
            code.Set('K');
            // The C before it has already given a K, so CK yields one K.
            if (prev == 'C')
                code.None();
            if (i == 0 && next() == 'N') {
                code.Set('N');
                code.skip += 1;
            }
            if (code.first == 'K' && next() == 'R')
                code.skip += 1;
            if (next() == 'C')
                code.skip += 1;
            break;
        case 'L':
            code.Set('L');
            if (next() == 'C' && after() == 'H') {
                code.Set('L', 'K');
                code.skip = 2;
            }
            break;
        case 'M':
            code.Set('M');
            break;
        case 'N':
            if (next() == 'D') {
                code.Set('D');
                code.skip = 1;
            } else if (next() == 'E' && after() == 'N' && At(i + 3) == 'T') {
                code.Set('N', 'T');
                code.skip = 3;
            } else if (next() == 'T') {
                code.Set('T');
                code.skip = 1;
            } else {
                code.Set('N');
            }
            break;
        case 'P':
            if (next() == 'H') {
                code.Set('F');
                code.skip = 1;
            } else if (i == 0 && next() == 'N') {
                code.Set('N');
                code.skip = 1;
            } else {
                code.Set('P');
            }
            break;
        case 'Q':
            code.Set('K');
            break;
        case 'R':
            code.Set('R');
            if (next() == 'K') {
                code.Set('K');
                code.skip += 1;
            }
            // The T is not consumed, so it is coded again on its own: the key of PART is PTT.
            if (next() == 'T' && after() == 0)
                code.Set('T');
            break;
        case 'S':
            if (next() == 'C' && after() == 'H') {
                code.Set('S', 'K');
                code.skip = 2;
                break;
            }
            code.Set('S');
            if (next() == 'H' || next() == 'I' || (next() == 'E' && after() == 'I'))
                code.Set('X');
            // A final S is silent, so CAT and CATS share the key KT.
            if (next() == 0)
                code.None();
            break;
        case 'T':
            code.Set('T');
            if (next() == 'I' && (after() == 'A' || after() == 'O'))
                code.Set('X');
            // Only the T is dropped, not the letters after it: in WATCH the W gives X and the CH
            // gives another, so the key is XX.
            if (next() == 'H' || (next() == 'C' && after() == 'H') || prev == 'F' ||
                (next() == 'A' && after() == 'B'))
                code.None();
            break;
        case 'W':
            if (IsVowel(next()))
                code.Set('X');
            if (i == 0 && next() == 'R') {
                code.Set('R');
                code.skip = 1;
            }
            if (i == 0 && next() == 'H') {
                code.Set('W');
                code.skip = 1;
            }
            break;
        case 'X':
            code.Set('K', 'S');
            break;
        case 'Y':
            if (IsVowel(next()))
                code.Set('Y');
            break;
        case 'Z':
            code.Set('S');
            break;
        default:
            break;
        }
        return code;
    }

private:
    const std::string& m_word;
};

} // namespace

// Expects upper-cased text, as the lower-case forms are left alone. The bytes are folded whatever
// the page is. Without this step a letter such as Ł would fail the A to Z test in MakePhoneticKey
// and add nothing to the key.
void FoldPolishLetters(std::string& text)
{
    for (char& c : text) {
        switch (static_cast<unsigned char>(c)) {
        case 0x8C: c = 'S'; break;
        case 0xC6: c = 'C'; break;
        case 0x8F: case 0xAF: c = 'Z'; break;
        case 0xD3: c = 'U'; break;
        case 0xCA: c = 'E'; break;
        case 0xA3: c = 'L'; break;
        default: break;
        }
    }
}

std::string MakePhoneticKey(std::string_view source, int maxLetters, const SpellCharClasses& page)
{
    std::string word(UpToSpace(source.substr(0, std::min(source.size(), kMaxSourceBytes))));
    // Upper-casing has to come first, since both the folding and the letter rules know capitals
    // only.
    page.UpperInPlace(word);
    FoldPolishLetters(word);

    // Zero or a negative limit gives an empty key.
    const size_t limit = maxLetters > 0 ? static_cast<size_t>(maxLetters) : 0;
    std::string key;
    key.reserve(limit);
    const KeyWalk walk(word);
    // The limit only cuts the key short, so the 8-letter key of a word is the start of its
    // 9-letter key.
    for (size_t i = 0; i < word.size() && key.size() < limit; ++i) {
        const unsigned char c = walk.At(i);
        // Of two equal neighbours only the second is coded.
        if (c == walk.At(i + 1) || c < 'A' || c > 'Z')
            continue;
        const LetterCode code = walk.Code(i);
        if (code.first != 0) {
            key.push_back(code.first);
            // A pair such as KS is split when only one letter still fits.
            if (code.second != 0 && key.size() < limit)
                key.push_back(code.second);
        }
        i += code.skip;
    }
    // Only the E from a leading AE can be a vowel here: AESOP goes from ESP to ASP.
    if (!key.empty() && IsVowel(static_cast<unsigned char>(key[0])))
        key[0] = 'A';
    return key;
}
