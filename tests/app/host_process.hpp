#pragma once
// A tarn-host process kept running on a temporary device home (and, when given, a main bundle of the
// test's own), driven the way a person would: `tarn-host send`, its log, and a termination signal.
// Every wait is bounded; the process is ended and its folder removed when the object goes.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/app/host_run.hpp"

namespace tarn_test {

class HostProcess {
public:
    // Writes `bundle` as the main bundle's script when it is not empty; else the shipped bundle runs.
    explicit HostProcess(const std::string& name, const std::string& bundle = "") {
        folder_ =
            std::filesystem::temp_directory_path() / ("tarn-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "home");
        std::string arguments = "--home '" + home() + "'";
        if (!bundle.empty()) {
            std::filesystem::create_directories(folder_ / "bundle");
            std::ofstream(folder_ / "bundle" / "main.jsbundle") << bundle;
            arguments += " --main-bundle '" + (folder_ / "bundle").string() + "'";
        }
        const std::string command = "exec '" + std::string(TARN_HOST_PROGRAM) + "' " + arguments + " >'" +
                                    logPath().string() + "' 2>&1";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~HostProcess() {
        if (pid_ > 0)
            terminate();
        std::filesystem::remove_all(folder_);
    }
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    pid_t pid() const { return pid_; }
    std::string home() const { return (folder_ / "home").string(); }
    const std::filesystem::path& folder() const { return folder_; }

    std::string log() const {
        std::ifstream in(logPath());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Waits (at most `limit`) for the log to hold `text`.
    bool waitForLog(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60)) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (log().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // `tarn-host send` with `arguments`, at most 60 seconds.
    HostRun send(const std::string& arguments) const {
        return runCommand("timeout 60 '" + std::string(TARN_HOST_PROGRAM) + "' send --home '" + home() +
                          "' " + arguments + " 2>&1");
    }

    // SIGTERM, then waits (at most 30 s, then SIGKILL) and answers the exit status; -1 when the
    // process did not exit by itself (a crash, or killed after the wait).
    int terminate() {
        if (pid_ <= 0)
            return -1;
        ::kill(pid_, SIGTERM);
        int raw = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        pid_t done = 0;
        while ((done = ::waitpid(pid_, &raw, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (done == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &raw, 0);
            raw = -1;
        }
        pid_ = -1;
        return raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

private:
    std::filesystem::path logPath() const { return folder_ / "host.log"; }

    std::filesystem::path folder_;
    pid_t pid_ = -1;
};

}  // namespace tarn_test
