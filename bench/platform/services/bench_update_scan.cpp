// The over-the-air update client's choice of bundle among 2,000 stale update folders and the newest
// good one, against the floor of merely reading the same 2,001 manifest files whole, measured in the
// same run. "Older updates" have readable manifests with older installation times; "empty folders"
// have nothing in them and are each refused with a log line (dropped here).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/files/bundle.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/logging/log.hpp"
#include "platform/services/digest.hpp"
#include "platform/services/update_client.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kStaleFolders = 2000;

std::string manifest(const std::string& sha256, long long installedAt) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>sha256</key><string>" + sha256 +
           "</string><key>installedAt</key><integer>" + std::to_string(installedAt) + "</integer></dict></plist>";
}

// A device home with the stale folders and the newest good update; removed with the object.
class Crowd {
public:
    explicit Crowd(bool staleHaveManifests) {
        for (int i = 0; i < kStaleFolders; ++i) {
            const fs::path folder = home_ / "updates" / ("stale-" + std::to_string(i));
            fs::create_directories(folder);
            if (staleHaveManifests) {
                std::ofstream(folder / "manifest.plist") << manifest(std::string(64, 'a'), 1000 + i);
                manifests_.push_back(folder / "manifest.plist");
            }
        }
        const std::string script = "AppRegistry.registerComponent('Tarn', () => () => {});";
        const fs::path newest = home_ / "updates" / "m-newest";
        fs::create_directories(newest);
        std::ofstream(newest / "main.jsbundle") << script;
        std::ofstream(newest / "manifest.plist") << manifest(
            services::sha256Hex({reinterpret_cast<const std::uint8_t*>(script.data()), script.size()}), 900000);
        manifests_.push_back(newest / "manifest.plist");
        foundation::setDeviceHome(home_);
    }
    const std::vector<fs::path>& manifests() const { return manifests_; }

private:
    tarn::testing::TempDir temp_;
    fs::path home_ = temp_.path();
    std::vector<fs::path> manifests_;
};

void BM_ChooseAmongStaleFolders(benchmark::State& state) {
    Crowd crowd(state.range(0) != 0);
    const logging::ScopedSink quiet([](const logging::Record&) {});
    for (auto _ : state) {
        auto bundle = services::UpdateClient::bundleURL();
        if (!bundle || !bundle->text) state.SkipWithError("the newest update was not chosen");
        benchmark::DoNotOptimize(bundle);
    }
}

// The floor: every manifest opened and read whole, nothing parsed or compared.
void BM_ReadTheManifestsOnly(benchmark::State& state) {
    Crowd crowd(true);
    char buffer[4096];
    for (auto _ : state) {
        std::size_t total = 0;
        for (const auto& file : crowd.manifests()) {
            const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) total += static_cast<std::size_t>(got);
            ::close(fd);
        }
        benchmark::DoNotOptimize(total);
    }
}

BENCHMARK(BM_ChooseAmongStaleFolders)->ArgName("staleHaveManifests")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTheManifestsOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
