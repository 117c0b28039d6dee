#pragma once
// The mail helper lists at most kPartsPerCall parts of a message in one call. The parts it
// leaves out are regrouped here into small messages of their own, in their order, so that
// further calls list them too.
#include <string>
#include <string_view>
#include <vector>

class MessagePieces {
public:
    // How many parts (leaf parts and forwarded messages) one call of the helper lists.
    static constexpr size_t kPartsPerCall = 200;
    // Deeper multiparts are not walked into by the helper either.
    static constexpr int kMaxDepth = 32;

    struct Piece {
        std::string header;
        std::string body;
    };

    // Messages holding the parts after the first kPartsPerCall; none when the message has
    // no more. Each piece starts with an empty plain and HTML text, so that the helper
    // takes no part of it for the message's own text.
    static std::vector<Piece> Beyond(std::string_view header, std::string_view body);

    // An upper bound of the number of parts: every part stands after a delimiter line.
    static size_t CountDelimiterLines(std::string_view body);
};
