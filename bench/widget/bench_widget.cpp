// The widget program drawing every presentation of one activity (lock screen, expanded island, both
// compact regions, written as PNG files) with a 6000 × 4000 JPEG cover, against a phone-sized
// 600 × 900 one. In process: the time per activity, "warm" (the program's caches kept, as when an
// unchanged activity is drawn again) and "cold" (text sizes and decoded covers forgotten before each
// round, as for a new activity). As a process: tarn-widget started on a device home whose store holds
// that one activity, timed from start to exit, and its peak resident memory (the widget extension's
// limit on the phone is 30 MB), against the same activity whose cover file is missing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "liveactivity/model/activity_state_json.hpp"
#include "liveactivity/model/app_group.hpp"
#include "liveactivity/model/countdown_timer_widget_attributes.hpp"
#include "liveactivity/model/time_helpers.hpp"
#include "bench/support/lock_card.hpp"
#include "platform/activitykit/activity.hpp"
#include "platform/foundation/files/bundle.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/foundation/files/file_manager.hpp"
#include "platform/ui/image_decoding.hpp"
#include "platform/ui/text_engine.hpp"
#include "tests/support/temp_dir.hpp"
#include "widget/render_activity.hpp"

extern char** environ;

namespace tarn::widget {
namespace {

namespace fs = std::filesystem;

using Activity = activitykit::Activity<CountdownTimerWidgetAttributes>;

// A locked countdown with every button, so each presentation draws its most.
ActivityState lockedCountdown(const std::string& cover) {
    const std::int64_t inNinetyMinutes = unixMilliseconds(foundation::Date::now()) + 5'400'000;
    return ActivityState(ActivityType::countdown,
                         SeriesEntry{"The Glass Orchard", cover, inNinetyMinutes, 12, "s-1"},
                         ButtonEntry{std::nullopt, "Continue", "tarn://continue"},
                         ButtonEntry{std::nullopt, "Read now", "tarn://read"},
                         ButtonEntry{std::nullopt, "Another story", "tarn://another"}, TranslationKeys{},
                         RewardsTranslationKeys{});
}

// One device home per cover, each with that one activity in its store and the cover in the app
// group's container, all under a temporary folder removed at exit.
class Homes {
public:
    static Homes& get() {
        static Homes homes;
        return homes;
    }

    // The home whose activity shows `cover` ("" for one whose cover file is missing).
    const fs::path& home(int width, int height) {
        const std::string name = width > 0 ? std::to_string(width) + "x" + std::to_string(height) : "none";
        current_ = root_ / ("home-" + name);
        if (!fs::exists(current_)) {
            fs::create_directories(current_);
            foundation::setDeviceHome(current_);
            const auto container =
                foundation::FileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier(
                    appGroupIdentifier());
            const std::string cover = "cover-" + name + ".jpg";
            if (!container || (width > 0 && !tarn::testing::writeCoverJPEG(
                                                fs::path(container->path()) / cover, width, height))) {
                std::abort();
            }
            Activity::request(CountdownTimerWidgetAttributes{},
                              {CountdownTimerWidgetAttributes::ContentState(encodeActivityState(lockedCountdown(cover))),
                               std::nullopt, 0});
        }
        foundation::setDeviceHome(current_);
        return current_;
    }

    fs::path out() const { return root_ / "pictures"; }

private:
    Homes() {
        fs::create_directories(out());
        foundation::Bundle::main().setResourcePath(TARN_SOURCE_DIR "/resources");
    }
    tarn::testing::TempDir temp_;
    fs::path root_ = temp_.path();
    fs::path current_;
};

void BM_RenderEveryPresentation(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const bool cold = state.range(2) != 0;
    Homes::get().home(width, height);
    const auto activities = Activity::activities();
    const ActivityState activity = decodeActivityState(activities.front().contentState().data);
    for (auto _ : state) {
        if (cold) {
            ui::detail::clearTextMeasurements();
            ui::detail::clearDecodedImages();
        }
        const auto pictures = renderActivity("bench", activity, Homes::get().out(), foundation::Date::now());
        if (!pictures) {
            state.SkipWithError(pictures.error().message.c_str());
            break;
        }
    }
}
BENCHMARK(BM_RenderEveryPresentation)
    ->ArgNames({"coverWidth", "coverHeight", "cold"})
    ->Args({600, 900, 0})
    ->Args({600, 900, 1})
    ->Args({6000, 4000, 0})
    ->Args({6000, 4000, 1})
    ->Unit(benchmark::kMillisecond);

// Runs tarn-widget on `home` under /usr/bin/time; its peak resident memory in kB, or -1 when it
// failed. The peak is measured by `time`, a small process that forks the program: the kernel counts in
// a child's peak the memory of the process it was started from, so this benchmark's own would hide
// the program's if it started the program itself.
long runWidgetProcess(const fs::path& home, const fs::path& out) {
    const fs::path peakFile = out.parent_path() / "peak.txt";
    std::vector<std::string> words = {"/usr/bin/time", "-f", "%M", "-o", peakFile.string(), TARN_WIDGET_PROGRAM,
                                      "--home", home.string(), "--out", out.string()};
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    long peak = -1;
    if (::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            std::ifstream in(peakFile);
            in >> peak;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return peak > 0 ? peak : -1;
}

void BM_WidgetProcess(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const fs::path home = Homes::get().home(width, height);
    long peak = 0;
    for (auto _ : state) {
        const long run = runWidgetProcess(home, Homes::get().out());
        if (run < 0) {
            state.SkipWithError("tarn-widget failed");
            break;
        }
        peak = std::max(peak, run);
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
    state.counters["of_30MB"] = static_cast<double>(peak) / 1024.0 / 30.0;
}
BENCHMARK(BM_WidgetProcess)
    ->ArgNames({"coverWidth", "coverHeight"})
    ->Args({0, 0})
    ->Args({600, 900})
    ->Args({6000, 4000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tarn::widget

BENCHMARK_MAIN();
