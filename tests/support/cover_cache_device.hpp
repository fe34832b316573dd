#pragma once
// A simulated device for cover-cache tests: a temporary device home and a main bundle whose
// entitlements list the app's group (or not), set on the current device context, which the test
// makes fresh (a device::ScopedDeviceContext made before this object).

#include <filesystem>
#include <fstream>
#include <string>

#include "liveactivity/model/app_group.hpp"
#include "platform/foundation/files/bundle.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/foundation/files/file_manager.hpp"
#include "tests/support/temp_dir.hpp"

namespace tarn::testing {

class CoverCacheDevice {
public:
    enum class Entitled { No, Yes };

    explicit CoverCacheDevice(Entitled entitled = Entitled::Yes) {
        std::filesystem::create_directories(bundle());
        std::filesystem::create_directories(home());
        const std::string group = entitled == Entitled::Yes ? std::string(tarn::appGroupIdentifier()) : "group.other";
        std::ofstream(bundle() / "Tarn.entitlements")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>com.apple.security.application-groups</key><array><string>"
            << group << "</string></array></dict></plist>\n";
        foundation::Bundle::main().setResourcePath(bundle());
        foundation::setDeviceHome(home());
    }
    CoverCacheDevice(const CoverCacheDevice&) = delete;
    CoverCacheDevice& operator=(const CoverCacheDevice&) = delete;

    std::filesystem::path root() const { return folder_.path(); }
    std::filesystem::path bundle() const { return folder_.path() / "bundle"; }
    std::filesystem::path home() const { return folder_.path() / "home"; }
    // Where the container lives (made on first use).
    std::filesystem::path container() const { return home() / "AppGroups" / std::string(tarn::appGroupIdentifier()); }

private:
    tarn::testing::TempDir folder_;
};

}  // namespace tarn::testing
