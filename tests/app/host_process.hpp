#pragma once
// A tarn-host process of a test's own: started on a device home (and, when given, a main bundle of
// the test's own), its output in a log file, driven the way a person would (`tarn-host send`, its
// log, signals), and always gone when the object is (killed if need be). Every wait is bounded.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "tests/app/host_run.hpp"
#include "tests/support/temp_dir.hpp"

namespace tarn::testing {

class HostProcess {
public:
    // In a temporary folder of its own, removed at the end. Writes `bundle` as the main bundle's
    // script when it is not empty; else the shipped bundle runs.
    explicit HostProcess(const std::string& name, const std::string& bundle = "")
        : scratch_(std::in_place), folder_(scratch_->path() / name) {
        std::filesystem::path mainBundle;
        if (!bundle.empty()) {
            mainBundle = folder_ / "bundle";
            std::filesystem::create_directories(mainBundle);
            std::ofstream(mainBundle / "main.jsbundle") << bundle;
        }
        start(mainBundle, folder_ / "home", folder_ / "host.log");
    }

    // On folders the test owns.
    HostProcess(const std::filesystem::path& mainBundle, const std::filesystem::path& home,
                const std::filesystem::path& log) {
        start(mainBundle, home, log);
    }

    ~HostProcess() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    pid_t pid() const { return pid_; }
    std::string home() const { return home_.string(); }

    std::string log() const {
        std::ifstream in(log_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Waits (at most `limit`) for the log to hold `text`.
    bool waitForLog(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60)) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (log().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // `tarn-host send` with `arguments`, at most 60 seconds.
    HostRun send(const std::string& arguments) const {
        return runCommand("timeout 60 '" + std::string(TARN_HOST_PROGRAM) + "' send --home '" + home() + "' " +
                          arguments + " 2>&1");
    }

    void signal(int number) const { ::kill(pid_, number); }

    // How the process ended (waitpid's status), once it has within `limit`; nothing if it is still
    // running then.
    std::optional<int> waitForExit(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                return status;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // SIGTERM, then waits (at most 30 s, then SIGKILL) and answers the exit status; -1 when the
    // process did not exit by itself (a crash, or killed after the wait).
    int terminate() {
        if (!running())
            return -1;
        signal(SIGTERM);
        const std::optional<int> status = waitForExit(std::chrono::seconds(30));
        if (!status)
            return -1;
        return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    }

private:
    void start(const std::filesystem::path& mainBundle, const std::filesystem::path& home,
               const std::filesystem::path& log) {
        home_ = home;
        log_ = log;
        std::filesystem::create_directories(home);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
            // A shell would start it with SIGINT ignored; the host must see what a terminal sends.
            ::signal(SIGINT, SIG_DFL);
            if (mainBundle.empty())
                ::execl(TARN_HOST_PROGRAM, TARN_HOST_PROGRAM, "--home", home.c_str(), static_cast<char*>(nullptr));
            else
                ::execl(TARN_HOST_PROGRAM, TARN_HOST_PROGRAM, "--main-bundle", mainBundle.c_str(), "--home",
                        home.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }

    bool running() const { return pid_ > 0 && !ended_; }

    std::optional<TempDir> scratch_;  // only when the process has a folder of its own
    std::filesystem::path folder_;
    std::filesystem::path home_;
    std::filesystem::path log_;
    pid_t pid_ = -1;
    bool ended_ = false;
};

}  // namespace tarn::testing
