/*
 * Drives the image plugin through recorded calls, next to a resources plugin on the same resource
 * table, both set up as the application does. Tests make images with new, from_bytes and
 * from_path, read them back with rgba and size, close them through the resources plugin, and
 * compare each refusal's JSON message exactly. Each test gets a fresh temporary directory for the
 * files from_path reads, and the table's size shows that refused calls leave nothing behind.
 */
#include "builtins/image/image_plugin.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "bridge/task_pool.h"
#include "builtins/image/image.h"
#include "builtins/image/tests/png_writer.h"
#include "builtins/resources/resources_plugin.h"
#include "builtins/testing/recorded_call.h"
#include "config/app_context.h"
#include "tests/support/fake_host.h"

namespace corvane::builtins {
namespace {

namespace fs = std::filesystem;
using bridge::Bytes;
using test_support::RecordedCall;

// Encodes bytes as a JSON array of numbers, the form byte arguments take inside a JSON body.
Json bytes_json(const Bytes& bytes) {
    return Json(std::vector<unsigned>(bytes.begin(), bytes.end()));
}

// The image and resources plugins over one table, initialised as the application does.
class ImagePluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both plugins get the same environment, including the task pool, so from_bytes and
        // from_path run as pool tasks here.
        bridge::PluginEnv env{m_runtime, m_shell, m_context, m_pool};
        ASSERT_TRUE(m_images->initialize(env).has_value());
        ASSERT_TRUE(m_resources->initialize(env).has_value());
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/corvane-images-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    RecordedCall call(const std::string& command, bridge::InvokeBody body) {
        RecordedCall c(command, std::move(body));
        // Every command sent through this helper must be claimed; the unknown-command test calls
        // handle() directly instead.
        EXPECT_TRUE(m_images->handle(c.call)) << command;
        return c;
    }

    // The id an ok answer carries.
    ResourceId id_of(const RecordedCall& c) {
        Json value = c.ok_json();
        EXPECT_TRUE(value.is_number_unsigned()) << value.dump();
        // Returns 0 after a failed check, so the failure is recorded without stopping the test.
        return value.is_number_unsigned() ? value.get<ResourceId>() : 0;
    }

    fs::path write_file(const std::string& name, const Bytes& bytes) {
        fs::path path = m_dir / name;
        // The temporary stream is closed and flushed before the path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    corvane::testing::FakeRuntime m_runtime;
    corvane::testing::FakeShell m_shell;
    config::AppContext m_context =
        config::build_app_context("https://app.corvane.com/", nullptr, std::nullopt);
    bridge::TaskPool m_pool;
    // Declared before both plugins, because members are initialised in order and both factories
    // take this table.
    std::shared_ptr<ResourceTable> m_table = std::make_shared<ResourceTable>();
    std::unique_ptr<bridge::Plugin> m_images = make_image_plugin(m_table);
    std::unique_ptr<bridge::Plugin> m_resources = make_resources_plugin(m_table);
    fs::path m_dir;
};

TEST_F(ImagePluginTest, NewThenRgbaGivesTheSameBytesAndSize) {
    EXPECT_EQ(m_images->name(), "image");
    const Bytes rgba = test_support::pattern_rgba(5, 3);
    auto made = call("new", Json{{"rgba", bytes_json(rgba)}, {"width", 5}, {"height", 3}});
    const ResourceId id = id_of(made);

    auto pixels = call("rgba", Json{{"rid", id}});
    EXPECT_EQ(pixels.ok_bytes(), rgba);
    EXPECT_EQ(call("size", Json{{"rid", id}}).ok_json(), (Json{{"width", 5}, {"height", 3}}));
    // The dumped text also fixes the key order, width before height.
    EXPECT_EQ(call("size", Json{{"rid", id}}).ok_json().dump(), R"({"width":5,"height":3})");

    // Closed through the resources plugin, the id is gone for the image commands too.
    RecordedCall close("close", Json{{"rid", id}});
    ASSERT_TRUE(m_resources->handle(close.call));
    // A successful close answers with JSON null.
    EXPECT_EQ(close.ok_json(), Json(nullptr));
    const Json invalid("The resource id " + std::to_string(id) + " is invalid.");
    // The message is the one an id that was never issued gets.
    EXPECT_EQ(call("rgba", Json{{"rid", id}}).error(), invalid);
    EXPECT_EQ(call("size", Json{{"rid", id}}).error(), invalid);
}

TEST_F(ImagePluginTest, NewChecksThePixelsAgainstTheSize) {
    struct Case {
        Json args;
        const char* error;
    } cases[] = {
        {{{"rgba", bytes_json(Bytes(15))}, {"width", 2}, {"height", 2}},
         "invalid args `rgba` for command `new`: expected 2 x 2 x 4 bytes of RGBA pixels, found "
         "15"},
        {{{"rgba", bytes_json(Bytes(17))}, {"width", 2}, {"height", 2}},
         "invalid args `rgba` for command `new`: expected 2 x 2 x 4 bytes of RGBA pixels, found "
         "17"},
        // A product that wraps around in 64 bits (2^32 x 2^30 x 4 = 2^64) must not pass.
        {{{"rgba", Json::array()}, {"width", 4294967295u}, {"height", 1073741824u}},
         "invalid args `rgba` for command `new`: expected 4294967295 x 1073741824 x 4 bytes of "
         "RGBA pixels, found 0"},
        {{{"rgba", bytes_json(Bytes(4))}, {"width", 1}},
         "invalid args `height` for command `new`: command new missing required key height"},
        {{{"rgba", "AAAA"}, {"width", 1}, {"height", 1}},
         "invalid args `rgba` for command `new`: invalid type: string \"AAAA\", expected a "
         "sequence"},
        {{{"rgba", Json::array({1, 2, 3, 256})}, {"width", 1}, {"height", 1}},
         "invalid args `rgba` for command `new`: invalid value: integer `256`, expected u8"},
    };
    // For 2 x 2 pixels 16 bytes are needed; the third case shows that a pixel count near 2^62 is
    // compared whole rather than wrapped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(call("new", c.args).error(), Json(c.error));
    }
    // None of the refused calls added an image.
    EXPECT_EQ(m_table->size(), 0u);

    // An empty image is consistent and allowed.
    auto empty = call("new", Json{{"rgba", Json::array()}, {"width", 0}, {"height", 7}});
    // Width 0 times height 7 is 0 pixels, which matches the empty array.
    EXPECT_EQ(call("size", Json{{"rid", id_of(empty)}}).ok_json(),
              (Json{{"width", 0}, {"height", 7}}));
}

TEST_F(ImagePluginTest, FromBytesTakesAnObjectOrARawBody) {
    const Bytes rgba = test_support::pattern_rgba(4, 6);
    const Bytes png = test_support::write_rgba_png(4, 6, rgba);

    auto in_object = call("from_bytes", Json{{"bytes", bytes_json(png)}});
    // A raw body carries the PNG bytes directly.
    auto raw = call("from_bytes", png);
    // A raw payload that travelled as a posted message: a JSON array of numbers.
    auto array = call("from_bytes", bytes_json(png));
    for (const RecordedCall* c : {&in_object, &raw, &array}) {
        const ResourceId id = id_of(*c);
        EXPECT_EQ(call("rgba", Json{{"rid", id}}).ok_bytes(), rgba);
        EXPECT_EQ(call("size", Json{{"rid", id}}).ok_json(), (Json{{"width", 4}, {"height", 6}}));
    }
    // Each successful call adds its own entry, even for the same data.
    EXPECT_NE(id_of(in_object), id_of(raw));

    const Bytes ico = test_support::write_ico({{4, 6, 32, png}});
    // The PNG inside a one-entry ICO decodes to the same pixels.
    EXPECT_EQ(call("rgba", Json{{"rid", id_of(call("from_bytes", ico))}}).ok_bytes(), rgba);
}

TEST_F(ImagePluginTest, FromBytesReportsUndecodableData) {
    const Bytes png = test_support::write_rgba_png(4, 4, test_support::pattern_rgba(4, 4));
    struct Case {
        bridge::InvokeBody body;
        const char* error;
    } cases[] = {
        {Bytes(png.begin(), png.begin() + png.size() / 2), "invalid icon: the PNG data ends early"},
        {Json{{"bytes", bytes_json(Bytes{'h', 'i'})}},
         "invalid icon: the data is neither a PNG image nor an ICO icon"},
        {Bytes{}, "invalid icon: the data is neither a PNG image nor an ICO icon"},
        {Json::object(),
         "invalid args `bytes` for command `from_bytes`: command from_bytes missing required key "
         "bytes"},
        {Json::array({137, 80, -1}),
         "invalid args `bytes` for command `from_bytes`: invalid value: integer `-1`, expected "
         "u8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // Half a PNG fails as ending early; the array with -1 is first wrapped as `bytes`, so its
        // error names that key.
        EXPECT_EQ(call("from_bytes", c.body).error(), Json(c.error));
    }
    EXPECT_EQ(m_table->size(), 0u);
}

TEST_F(ImagePluginTest, FromPathReadsAnImageFile) {
    const Bytes rgba = test_support::pattern_rgba(3, 3);
    auto path = write_file("icon.png", test_support::write_rgba_png(3, 3, rgba));
    const ResourceId id = id_of(call("from_path", Json{{"path", path.string()}}));
    EXPECT_EQ(call("rgba", Json{{"rid", id}}).ok_bytes(), rgba);

    // The project's own icon, read from its file.
    fs::path icon = fs::path(CORVANE_SOURCE_DIR) / "icons" / "32x32.png";
    auto made = call("from_path", Json{{"path", icon.string()}});
    EXPECT_EQ(call("size", Json{{"rid", id_of(made)}}).ok_json(),
              (Json{{"width", 32}, {"height", 32}}));
}

TEST_F(ImagePluginTest, FromPathReportsWhatCannotBeRead) {
    auto text =
        write_file("notes.txt", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    auto cut = write_file("cut.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
    const std::string missing = (m_dir / "missing.png").string();
    struct Case {
        std::string path;
        std::string error;
    } cases[] = {
        {missing, "failed to read " + missing + ": No such file or directory"},
        {m_dir.string(), "failed to read " + m_dir.string() + ": not a regular file"},
        {"/dev/zero", "failed to read /dev/zero: not a regular file"},
        {text.string(), "invalid icon: the data is neither a PNG image nor an ICO icon"},
        {cut.string(), "invalid icon: the PNG data ends early"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Files that cannot be opened or are not regular get the "failed to read" prefix, while
        // files that read fine but do not decode get the decoder's "invalid icon" message.
        EXPECT_EQ(call("from_path", Json{{"path", c.path}}).error(), Json(c.error));
    }
    EXPECT_EQ(call("from_path", Json{{"path", 7}}).error(),
              Json("invalid args `path` for command `from_path`: invalid type: integer `7`, "
                   "expected a string"));
}

TEST_F(ImagePluginTest, IdsOfOtherKindsOrBadArgumentsAreRefused) {
    struct Other : Resource {};
    // An id of another resource kind in the same table must be refused exactly like an unknown id.
    const ResourceId other = *m_table->add(std::make_shared<Other>());
    EXPECT_EQ(call("rgba", Json{{"rid", other}}).error(),
              Json("The resource id " + std::to_string(other) + " is invalid."));
    EXPECT_EQ(call("size", Json{{"rid", 99}}).error(), Json("The resource id 99 is invalid."));
    EXPECT_EQ(call("rgba", Json::object()).error(),
              Json("invalid args `rid` for command `rgba`: command rgba missing required key rid"));
    // A bytes body cannot carry a `rid` key, and the error says so.
    EXPECT_EQ(call("size", Bytes{1}).error(),
              Json("invalid args `rid` for command `size`: command size expected a value for key "
                   "rid but the IPC call used a bytes payload"));

    RecordedCall unknown("to_png", Json{{"rid", other}});
    // The unknown command is not claimed, and no answer is sent for it.
    EXPECT_FALSE(m_images->handle(unknown.call));
    EXPECT_FALSE(unknown.call.responder.answered());
}

} // namespace
} // namespace corvane::builtins
