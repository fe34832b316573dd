#pragma once
// A private temporary folder (mode 0700) for one test, removed with everything in it at the end.

#include <stdlib.h>

#include <cassert>
#include <filesystem>
#include <string>

namespace tarn::testing {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarn-test-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        assert(made != nullptr);
        path_ = made;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace tarn::testing
