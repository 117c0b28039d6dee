#pragma once
// The shared block through which the start-up program hands a mailto line to the running
// program before it posts WM_COMPOSE_REQUEST.
#include <optional>
#include <string>

class ComposeRequestBlock {
public:
    // The longest text taken from the block: one byte of it stays for the terminator.
    static constexpr size_t MAX_TEXT_BYTES = 1039;

    // The block's text up to its first NUL, at most MAX_TEXT_BYTES bytes (a writer that left
    // no NUL is cut there); nullopt when the block cannot be created or mapped.
    static std::optional<std::string> Read();
    // Puts the line into the block, cut to MAX_TEXT_BYTES bytes and terminated; false when
    // the block cannot be created or mapped.
    static bool Write(const std::string& line);
};
