/*
 * Tests PluginRegistry with a configurable fake plugin. Registering under an existing name
 * replaces the earlier plugin and moves the name to the end of the order, and lookups by name are
 * case-sensitive. Page scripts come only from plugins that supply one, in registration order.
 * Initialisation runs plugin by plugin and stops at the first error, and the fake counts
 * initialize calls through a shared counter so a test can see how far the run got.
 */
#include "bridge/plugin_registry.h"

#include <gtest/gtest.h>

#include "bridge/task_pool.h"
#include "config/app_context.h"
#include "tests/support/fake_host.h"

namespace corvane::bridge {
namespace {

// Test plugin whose name, optional page script and optional initialisation error are fixed at
// construction; it handles no commands.
class NamedPlugin : public Plugin {
public:
    NamedPlugin(std::string name, std::optional<std::string> script = std::nullopt,
                std::optional<std::string> init_error = std::nullopt, int* inits = nullptr)
        : m_name(std::move(name)), m_script(std::move(script)), m_init_error(std::move(init_error)),
          m_inits(inits) {}

    std::string_view name() const override { return m_name; }
    bool handle(CommandCall&) override { return false; }
    std::optional<PluginScript> page_script() const override {
        if (!m_script) {
            return std::nullopt;
        }
        return PluginScript{*m_script, true};
    }
    std::expected<void, std::string> initialize(PluginEnv&) override {
        if (m_inits) {
            ++*m_inits;
        }
        if (m_init_error) {
            return std::unexpected(*m_init_error);
        }
        return {};
    }

private:
    std::string m_name;
    std::optional<std::string> m_script;
    std::optional<std::string> m_init_error;
    // Counter owned by the test and shared by several plugins; null means initialize counts
    // nothing.
    int* m_inits;
};

// Lists registered names in the order plugins() yields them, so whole orders can be compared at
// once.
std::vector<std::string> names(const PluginRegistry& registry) {
    std::vector<std::string> out;
    for (const auto& plugin : registry.plugins()) {
        out.emplace_back(plugin->name());
    }
    return out;
}

TEST(PluginRegistry, KeepsRegistrationOrderAndReplacesByName) {
    PluginRegistry registry;
    auto first_opener = std::make_shared<NamedPlugin>("opener", "first");
    registry.add(first_opener);
    registry.add(std::make_shared<NamedPlugin>("path", "path script"));
    registry.add(std::make_shared<NamedPlugin>("event"));
    auto second_opener = std::make_shared<NamedPlugin>("opener", "second");
    registry.add(second_opener);

    // Re-adding "opener" dropped the first one and placed the replacement after "event", not in
    // its original first slot.
    EXPECT_EQ(names(registry), (std::vector<std::string>{"path", "event", "opener"}));
    EXPECT_EQ(registry.find("opener"), second_opener.get());
    EXPECT_EQ(registry.find("Opener"), nullptr);
    EXPECT_EQ(registry.find("tray"), nullptr);

    auto scripts = registry.page_scripts();
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0].source, "path script");
    // "event" has no script, so only two plugins contribute, and "first" is gone with the replaced
    // plugin.
    EXPECT_EQ(scripts[1].source, "second");
}

TEST(PluginRegistry, InitialisesInOrderAndStopsAtTheFirstFailure) {
    int inits = 0;
    PluginRegistry registry;
    registry.add(std::make_shared<NamedPlugin>("path", std::nullopt, std::nullopt, &inits));
    registry.add(std::make_shared<NamedPlugin>("menu", std::nullopt, "no menu bar", &inits));
    registry.add(std::make_shared<NamedPlugin>("opener", std::nullopt, std::nullopt, &inits));

    testing::FakeRuntime runtime;
    testing::FakeShell shell;
    config::AppContext context;
    TaskPool pool;
    PluginEnv env{runtime, shell, context, pool};
    auto result = registry.initialize(env);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "failed to initialize plugin `menu`: no menu bar");
    // Two calls means "path" and "menu" ran, and "opener" was never initialised after the failure.
    EXPECT_EQ(inits, 2);
}

} // namespace
} // namespace corvane::bridge
