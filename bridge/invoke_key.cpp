#include "bridge/invoke_key.h"

#include "bridge/z85.h"
#include "host/host.h"

namespace corvane::bridge {

InvokeKey InvokeKey::generate() {
    std::array<std::uint8_t, kRandomBytes> bytes{};
    host::fill_random(bytes.data(), bytes.size());
    return from_bytes(bytes);
}

InvokeKey InvokeKey::from_bytes(const std::array<std::uint8_t, kRandomBytes>& bytes) {
    // Sixteen bytes are a whole number of Z85 groups, so encoding cannot fail.
    return InvokeKey(*z85_encode(bytes));
}

bool InvokeKey::matches(std::string_view candidate) const {
    if (candidate.size() != m_text.size()) {
        return false;
    }
    // Every byte is compared, so the time taken does not tell where a guess went wrong.
    volatile unsigned char difference = 0;
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        difference = difference | static_cast<unsigned char>(m_text[i] ^ candidate[i]);
    }
    return difference == 0;
}

} // namespace corvane::bridge
