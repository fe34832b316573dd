#pragma once
// Runs the tarn-host program the way a person would: a command line, its status and its output.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.hpp"

namespace tarn::testing {

struct HostRun {
    int status = -1;
    std::string output;  // standard output and standard error
};

// Runs a shell command and collects its status and output.
inline HostRun runCommand(const std::string& command) {
    HostRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
    int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// Runs tarn-host with `arguments` and --exit-when-idle, for at most 30 seconds (coreutils' timeout).
inline HostRun runHostProgram(const std::string& arguments) {
    return runCommand("timeout 30 '" + std::string(TARN_HOST_PROGRAM) + "' " + arguments + " --exit-when-idle 2>&1");
}

// A temporary main bundle folder and device home for headless runs.
class TarnHost : public ::testing::Test {
protected:
    // A fresh folder per test: a process keeps its store open by path, so a home must not be reused.
    TarnHost() { std::filesystem::create_directories(folder_ / "bundle"); }

    void writeBundle(const std::string& script) { std::ofstream(folder_ / "bundle" / "main.jsbundle") << script; }

    HostRun runHost(const std::string& extra = "") {
        return runHostProgram("--main-bundle '" + (folder_ / "bundle").string() + "' --home '" +
                              (folder_ / "home").string() + "' " + extra);
    }

    TempDir temp_;
    std::filesystem::path folder_ = temp_.path();
};

}  // namespace tarn::testing
