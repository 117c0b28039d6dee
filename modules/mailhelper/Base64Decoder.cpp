/*
 * Decodes Base64 in one pass that tolerates foreign characters. A quick path takes four alphabet
 * characters at once on a group boundary; anything else goes one character at a time through a
 * path that skips, counts padding and gathers bits. Both write through the same raw pointer into a
 * buffer sized beforehand, which is cut to the bytes written at the end.
 */
#include "modules/mailhelper/Base64Decoder.h"

#include <array>
#include <cstdint>

namespace {

// Alphabet values end at 63, so the top bit is free as a mark, and OR-ing four values tests them
// all at once.
constexpr uint8_t kSkip = 0x80;

constexpr std::array<uint8_t, 256> MakeTable()
{
    std::array<uint8_t, 256> table{};
    for (uint8_t& value : table)
        value = kSkip;
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<uint8_t>(i);
    return table;
}

constexpr std::array<uint8_t, 256> kValues = MakeTable();

} // namespace

std::string Base64Decoder::Decode(std::string_view text)
{
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    // Four characters yield three bytes and an incomplete group at most two, so the unchecked
    // writes stay inside: 7 characters get 6 bytes of room and need at most 5.
    std::string out(size / 4 * 3 + 3, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    size_t i = 0;
    uint32_t bits = 0;
    int held = 0; // characters of the current group read so far
    int pads = 0;
    while (i < size) {
        // With characters already held, the next four would straddle two groups, so the quick path
        // waits for a boundary. The size test keeps its four reads inside the text.
        if (held == 0 && i + 4 <= size) {
            const uint8_t a = kValues[in[i]], b = kValues[in[i + 1]], c = kValues[in[i + 2]], d = kValues[in[i + 3]];
            if (((a | b | c | d) & kSkip) == 0) {
                const uint32_t group = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6 | d;
                *o++ = static_cast<unsigned char>(group >> 16);
                *o++ = static_cast<unsigned char>(group >> 8);
                *o++ = static_cast<unsigned char>(group);
                i += 4;
                continue;
            }
        }
        const unsigned char ch = in[i++];
        if (ch == '=') {
            // Padding counts only after two or more characters. In "TQ==" two are held, the first
            // "=" makes three and the second four, which ends the decoding; an earlier "=" is
            // skipped.
            if (held >= 2 && held + ++pads >= 4)
                break;
            continue;
        }
        const uint8_t value = kValues[ch];
        if (value & kSkip)
            continue;
        // More data after incomplete padding cancels it, and the group goes on filling.
        pads = 0;
        bits = bits << 6 | value;
        if (++held == 4) {
            *o++ = static_cast<unsigned char>(bits >> 16);
            *o++ = static_cast<unsigned char>(bits >> 8);
            *o++ = static_cast<unsigned char>(bits);
            held = 0;
            bits = 0;
        }
    }
    // A last group of two or three characters holds one or two bytes.
    if (held == 2) {
        *o++ = static_cast<unsigned char>(bits >> 4);
    } else if (held == 3) {
        *o++ = static_cast<unsigned char>(bits >> 10);
        *o++ = static_cast<unsigned char>(bits >> 2);
    }
    // A single character left over carries six bits, less than a byte, and adds nothing. The cut
    // removes the unused tail of the buffer.
    out.resize(static_cast<size_t>(o - reinterpret_cast<unsigned char*>(out.data())));
    return out;
}
