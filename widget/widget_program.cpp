/*
 * Runs the widget program once. start prepares the device home, the main bundle, the device
 * profile and the picture folder. The activities then come either from one document file or from
 * the activity store in the home. Each one is decoded, its situation chosen and logged, and all
 * four presentations are drawn, with every written path printed. One `now` is taken before the
 * loop, so every activity is judged at the same instant.
 */
#include "widget/widget_program.hpp"

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "liveactivity/model/activity_state_json.hpp"
#include "liveactivity/model/countdown_timer_widget_attributes.hpp"
#include "liveactivity/views/log_categories.hpp"
#include "platform/activitykit/activity.hpp"
#include "platform/activitykit/activity_store.hpp"
#include "platform/foundation/files/bundle.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/foundation/files/device_profile.hpp"
#include "widget/render_activity.hpp"

namespace tarn::widget {
namespace {

struct Document {
    std::string id;
    std::string json;
};

foundation::Result<Document> readDocument(const std::filesystem::path& file) {
    std::error_code ec;
    // With an error code, a missing or unreadable path reports false instead of throwing, and a
    // folder is refused here as well.
    if (!std::filesystem::is_regular_file(file, ec)) {
        return foundation::Error{"cannot read the document " + file.string() + ": not a file"};
    }
    std::ifstream in(file, std::ios::binary);
    std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only a hard stream error is refused; an empty file is passed on as empty text. For
    // /tmp/a1.json the id becomes "a1".
    if (in.bad()) {
        return foundation::Error{"cannot read the document " + file.string()};
    }
    // The file's name without its extension stands for the activity's id.
    return Document{file.stem().string(), std::move(json)};
}

// What the running activities are, or why there are none to read. A home without a store has nothing
// to draw, and stays without one.
struct RunningActivities {
    std::vector<Document> documents;
    std::optional<std::string> noStore;  // why there is no store to read
};

foundation::Result<RunningActivities> runningActivities() {
    const std::filesystem::path home = foundation::deviceHome();
    std::error_code ec;
    // Checked first so that a home without a store answers "nothing to draw", with noStore saying
    // why, instead of opening it; the error code makes an unreadable path count as missing.
    if (!std::filesystem::exists(home / activitykit::kActivityStoreFileName, ec)) {
        return RunningActivities{{}, home.string() + " holds no activity store"};
    }
    // Opened here, never creating it, as the store the activities are listed from.
    TRY(activitykit::ActivityStore::shared(activitykit::StoreOpening::existingOnly));
    RunningActivities running;
    // Each activity's id and the raw data of its content state become a document, decoded later
    // like a document file's text.
    for (const auto& activity : activitykit::Activity<CountdownTimerWidgetAttributes>::activities()) {
        running.documents.push_back({activity.id(), activity.contentState().data});
    }
    return running;
}

foundation::Status start(const WidgetOptions& options) {
    // Drawing reads the device; it never sets one up.
    foundation::setDeviceHome(
        TRY(foundation::resolveDeviceHome(options.home, foundation::MissingHome::refuse)));
    std::error_code ec;
    // The bundle folder is checked before it becomes the main bundle's resource path, so a wrong
    // --main-bundle fails with its own message.
    if (!std::filesystem::is_directory(options.mainBundle, ec)) {
        return foundation::Error{"the main bundle " + options.mainBundle.string() + " is not a folder"};
    }
    foundation::Bundle::main().setResourcePath(options.mainBundle);
    TRY(foundation::loadDeviceProfile());
    // An existing folder is not an error for create_directories, and the is_directory check then
    // refuses a path that exists but is not a folder.
    std::filesystem::create_directories(options.out, ec);
    if (ec || !std::filesystem::is_directory(options.out, ec)) {
        return foundation::Error{"cannot make the picture folder " + options.out.string()};
    }
    return foundation::Done{};
}

}  // namespace

int runWidget(const WidgetOptions& options, std::ostream& out, std::ostream& err) {
    // Any failure to start answers 1 before a single picture is drawn.
    if (auto started = start(options); !started) {
        err << "tarn-widget: " << started.error().message << '\n';
        return 1;
    }
    std::vector<Document> documents;
    if (options.document) {
        auto document = readDocument(*options.document);
        if (!document) {
            err << "tarn-widget: " << document.error().message << '\n';
            return 1;
        }
        documents.push_back(std::move(document).value());
    } else {
        auto running = runningActivities();
        if (!running) {
            err << "tarn-widget: " << running.error().message << '\n';
            return 1;
        }
        // An empty list answers 0. noStore is set only when the home has no store, so an existing
        // store with no activities reports that no activity is running.
        if (running.value().documents.empty()) {
            err << "tarn-widget: nothing to draw: "
                << running.value().noStore.value_or("no activity is running") << '\n';
            return 0;
        }
        documents = std::move(running).value().documents;
    }

    int status = 0;
    const foundation::Date now = foundation::Date::now();
    for (const Document& document : documents) {
        // A text that does not decode is logged and drawn from the default state, as on the phone.
        const ActivityState state = decodeActivityState(document.json);
        logWidget(document.id + " shown as " + std::string(name(situationOf(state, now))));
        const auto pictures = renderActivity(document.id, state, options.out, now);
        // Once set, status stays 1; the error line names the activity before its message.
        if (!pictures) {
            err << "tarn-widget: activity " << document.id << ": " << pictures.error().message << '\n';
            status = 1;
            continue;
        }
        for (const auto& path : pictures.value()) {
            out << path.string() << '\n';
        }
    }
    return status;
}

}  // namespace tarn::widget
