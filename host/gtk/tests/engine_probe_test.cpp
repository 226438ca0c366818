/*
 * Checks engine_programs_present, which must find both WebKit helper programs as executables in a
 * folder. A table of cases builds temporary folders holding neither, one or both programs,
 * executable or read-only, and compares the answer. A second test expects the folder fixed at
 * build time to pass the same check.
 */
#include "host/gtk/gtk_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace corvane::host::gtk {
namespace {

namespace fs = std::filesystem;

void write_program(const fs::path& path, bool executable) {
    std::ofstream(path) << "#!/bin/sh\n";
    // owner_all gives 0700. owner_read alone gives 0400, which leaves the file present but not
    // executable, so the probe must look at permissions and not just existence.
    fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read);
}

TEST(EngineProbe, NeedsBothHelperProgramsExecutable) {
    struct Case {
        const char* name;
        bool web_process;
        bool network_process;
        bool executable;
        bool present;
    };
    const Case cases[] = {
        {"empty folder", false, false, true, false},
        {"only the web process", true, false, true, false},
        {"only the network process", false, true, true, false},
        {"both, not executable", true, true, false, false},
        {"both executable", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder named after it, so files left by one case cannot satisfy
        // another.
        fs::path dir = fs::temp_directory_path() / ("corvane-engine-probe-" + std::string(c.name));
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.web_process) {
            write_program(dir / "WebKitWebProcess", c.executable);
        }
        if (c.network_process) {
            write_program(dir / "WebKitNetworkProcess", c.executable);
        }
        EXPECT_EQ(engine_programs_present(dir.string()), c.present);
        fs::remove_all(dir);
    }
}

TEST(EngineProbe, TheBuildTimeFolderHoldsTheInstalledEngine) {
    // The setup script installs the engine, so the folder fixed at build time must hold it.
    EXPECT_TRUE(engine_programs_present(engine_program_dir())) << engine_program_dir();
}

} // namespace
} // namespace corvane::host::gtk
