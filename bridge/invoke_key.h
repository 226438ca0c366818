// The invoke key: a per-process secret of 20 characters (16 random bytes in Z85) that every
// bridge call must carry. It is made once, before anything else at start-up, handed to the
// page-script renderer (which keeps it inside the IPC script's private scope) and to the
// bridge, which compares it against each call. It is never logged.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::bridge {

class InvokeKey {
public:
    static constexpr std::size_t kRandomBytes = 16;
    static constexpr std::size_t kTextLength = 20;

    // Draws a fresh key from the operating system's cryptographic random source.
    static InvokeKey generate();
    // The key for given bytes (tests and benchmarks).
    static InvokeKey from_bytes(const std::array<std::uint8_t, kRandomBytes>& bytes);

    // The 20-character text the page scripts send with every call.
    std::string_view text() const { return m_text; }

    // Compares `candidate` with the key in time that does not depend on where they differ.
    bool matches(std::string_view candidate) const;

private:
    explicit InvokeKey(std::string text) : m_text(std::move(text)) {}

    std::string m_text;
};

} // namespace corvane::bridge
