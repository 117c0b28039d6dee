/*
 * Encodes bytes to Base64 with fixed line breaks and progress reports, and decodes text purely by
 * position in groups of four. Both directions rest on one alphabet, from which the decoding table
 * is built at compile time. Encoded text has to pass through StripLineBreaks before Decode, since
 * a line break would shift every group after it. The last percentage shown is the only state and
 * lives on from one encoding to the next.
 */
#include "modules/mailhelper/Base64Codec.h"

#include <array>
#include <atomic>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLineLength = 75;

constexpr std::array<unsigned char, 256> MakeDecodingTable()
{
    std::array<unsigned char, 256> table{};
    for (auto& value : table)
        value = 255;
    for (unsigned char i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

constexpr std::array<unsigned char, 256> kDecodingTable = MakeDecodingTable();

// Shared by every encoding in the process, as the progress window shows one run at a time.
std::atomic<int> g_lastPercent{-1};

unsigned char Value(char c) { return kDecodingTable[static_cast<unsigned char>(c)]; }

} // namespace

std::string Base64Codec::Encode(std::string_view bytes, const Progress& progress)
{
    std::string out;
    const size_t n = bytes.size();
    // Base64 adds a third, plus two characters for each line, so twice the size suffices for all
    // but the shortest inputs, where the string just grows.
    out.reserve(2 * n);
    size_t written = 0;
    auto put = [&](char c) {
        out.push_back(c);
        // Only alphabet and padding characters are counted, not the breaks. As 75 is no multiple
        // of four, a break can fall inside a group; output of exactly 300 characters ends with
        // one.
        if (++written % kLineLength == 0)
            out += "\r\n";
    };
    for (size_t k = 0; k < n; k += 3) {
        if (progress) {
            // Computed in floating point so that a large offset times 100 cannot overflow. It
            // reflects the bytes before this group, so 100 is not reported.
            const int percent = static_cast<int>(static_cast<double>(k) * 100.0 / static_cast<double>(n));
            // The value is stored only when it was shown, so a refused percentage is offered again
            // at the next group.
            if (percent != g_lastPercent.load() && progress(percent))
                g_lastPercent.store(percent);
        }
        const unsigned b0 = static_cast<unsigned char>(bytes[k]);
        const bool has1 = k + 1 < n;
        const bool has2 = k + 2 < n;
        const unsigned b1 = has1 ? static_cast<unsigned char>(bytes[k + 1]) : 0;
        const unsigned b2 = has2 ? static_cast<unsigned char>(bytes[k + 2]) : 0;
        put(kAlphabet[b0 >> 2]);
        put(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        // Missing bytes count as zero and their places are padded: the single byte 77 gives the
        // values 19 and 16, hence "TQ==".
        put(has1 ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=');
        put(has2 ? kAlphabet[b2 & 63] : '=');
    }
    return out;
}

std::string Base64Codec::Decode(std::string_view text)
{
    std::string out;
    const size_t m = text.size();
    out.reserve(m);
    for (size_t i = 0; i < m; i += 4) {
        const unsigned s0 = Value(text[i]);
        // Past the end the terminating NUL is read, which is outside the alphabet.
        const unsigned s1 = i + 1 < m ? Value(text[i + 1]) : 255;
        // Six bits come from the first character and two from the second: "TQ" gives 19 * 4 + 1 =
        // 77.
        out.push_back(static_cast<char>((s0 << 2) | ((s1 >> 4) & 3)));
        // Text that ends inside a group keeps the bytes made so far; the loop ends by itself, as
        // the next group would start past the end.
        if (i + 2 >= m)
            continue;
        if (text[i + 2] == '=')
            break;
        const unsigned s2 = Value(text[i + 2]);
        out.push_back(static_cast<char>(((s2 >> 2) & 15) | (s1 << 4)));
        if (i + 3 >= m)
            continue;
        if (text[i + 3] == '=')
            break;
        out.push_back(static_cast<char>((s2 << 6) | Value(text[i + 3])));
    }
    return out;
}

std::string Base64Codec::StripLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n')
            out.push_back(c);
    return out;
}

int Base64Codec::LastPercentShown() { return g_lastPercent.load(); }
