#pragma once
// Test helper: sends the process's standard error (file descriptor 2) to a temporary file while
// the object lives, so a test can read what NSLog wrote. Restores the descriptor when destroyed.

#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace tarn::testing {

class StderrCapture {
public:
    StderrCapture() : file_(std::tmpfile()) {
        if (file_ == nullptr) throw std::runtime_error("no temporary file for standard error");
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(::fileno(file_), STDERR_FILENO);
    }
    ~StderrCapture() {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        std::fclose(file_);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Everything written so far.
    std::string text() const {
        std::fflush(stderr);
        std::string out;
        char buffer[4096];
        off_t at = 0;
        for (ssize_t n; (n = ::pread(::fileno(file_), buffer, sizeof buffer, at)) > 0; at += n) {
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }

private:
    std::FILE* file_;
    int saved_ = -1;
};

}  // namespace tarn::testing
