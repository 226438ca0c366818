// The build-time embedding gives every byte of a file, unchanged.
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "bridge/scripts/tests/embedded_fixtures.h"

namespace corvane::page_scripts {
namespace {

std::string read_file(const std::string& name) {
    std::ifstream in(std::string(CORVANE_EMBED_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbedFiles, EmbeddedBytesEqualTheFile) {
    struct Case {
        std::string file;
        std::string_view embedded;
    };
    const Case cases[] = {
        {"all_bytes.bin", fixtures::all_bytes_bin()},
        {"empty.bin", fixtures::empty_bin()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto expected = read_file(c.file);
        if (c.file == "all_bytes.bin") {
            ASSERT_EQ(expected.size(), 513u);
        }
        EXPECT_EQ(c.embedded, expected);
        // The bytes are followed by a NUL, outside the view.
        EXPECT_EQ(c.embedded.data()[c.embedded.size()], '\0');
    }
}

} // namespace
} // namespace corvane::page_scripts
