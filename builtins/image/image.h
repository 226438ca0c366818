// An image that pages hold by resource id: straight-alpha 8-bit RGBA pixels, row by row
// from the top.
#pragma once

#include <cstdint>

#include "bridge/command_call.h"
#include "builtins/resources/resource_table.h"

namespace corvane::builtins {

class Image final : public Resource {
public:
    // `rgba` holds exactly width x height x 4 bytes; callers check that first.
    Image(std::uint32_t width, std::uint32_t height, bridge::Bytes rgba)
        : m_width(width), m_height(height), m_rgba(std::move(rgba)) {}

    std::uint32_t width() const { return m_width; }
    std::uint32_t height() const { return m_height; }
    const bridge::Bytes& rgba() const { return m_rgba; }

private:
    // Never changed after construction, so any thread may read them.
    const std::uint32_t m_width;
    const std::uint32_t m_height;
    const bridge::Bytes m_rgba;
};

} // namespace corvane::builtins
