/*
 * Reads a launch storyboard from the main bundle by plain text search and keeps the splash view
 * built from it in state shared by all calls. readStoryboard uses findTag and attribute to reach
 * the document tag, the initial view controller, its first view and the image views before the
 * controller's closing tag. initWithStoryboard lays the result over the root view and stores it
 * under stateMutex; hide, visibleView and resetForTesting read or clear that same stored view.
 */
#include "platform/services/splash_screen.hpp"

#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/files/bundle.hpp"
#include "platform/foundation/core/result.hpp"
#include "platform/runtime/bridge.hpp"
#include "platform/services/service_log.hpp"
#include "platform/uikit/notification_center.hpp"
#include "platform/uikit/screen.hpp"

namespace services {
namespace {

// Checked only after the whole file is read; the error text names 1 MB, so both must change
// together.
constexpr std::size_t maxStoryboardBytes = 1 << 20;

std::mutex stateMutex;
std::shared_ptr<uikit::UIView> splashView;
// Set once by observeLoadFailure and never cleared, even by resetForTesting, so the notification
// observer is added once per process.
bool observing = false;

struct Storyboard {
    std::string viewID;
    std::vector<std::string> images;
};

// The value of `name="..."` inside the tag that starts at `tagStart`; nothing when the tag lacks it.
std::optional<std::string> attribute(const std::string& xml, std::size_t tagStart, std::string_view name) {
    // Only the first match of the needle is used, and it must start before the tag's '>'. The
    // leading blank keeps a name from matching the tail of another attribute, e.g. the needle `
    // id="` does not match inside `sceneid="`.
    const std::size_t tagEnd = xml.find('>', tagStart);
    std::size_t at = tagStart;
    const std::string needle = " " + std::string(name) + "=\"";
    while ((at = xml.find(needle, at)) != std::string::npos && at < tagEnd) {
        const std::size_t valueStart = at + needle.size();
        const std::size_t valueEnd = xml.find('"', valueStart);
        if (valueEnd == std::string::npos || valueEnd > tagEnd) return std::nullopt;
        return xml.substr(valueStart, valueEnd - valueStart);
    }
    return std::nullopt;
}

// The start of the first tag `<element` at or after `from` (and before `limit`) whose `id` is `id`,
// or of any such tag when `id` is empty.
std::size_t findTag(const std::string& xml, std::string_view element, std::string_view id, std::size_t from,
                    std::size_t limit) {
    const std::string open = "<" + std::string(element);
    for (std::size_t at = xml.find(open, from); at != std::string::npos && at < limit; at = xml.find(open, at + 1)) {
        // The name must be followed by a blank, '>', '/', newline or tab, so searching `<view`
        // skips `<viewController`; at the very end of the text the next character reads as '\0'
        // and the hit is skipped.
        const char next = at + open.size() < xml.size() ? xml[at + open.size()] : '\0';
        if (next != ' ' && next != '>' && next != '/' && next != '\n' && next != '\t') continue;
        if (id.empty() || attribute(xml, at, "id") == std::optional<std::string>(std::string(id))) return at;
    }
    return std::string::npos;
}

foundation::Result<Storyboard> readStoryboard(std::string_view name) {
    const std::string file = std::string(name) + ".storyboard";
    auto path = foundation::Bundle::main().pathForResource(name, "storyboard");
    if (!path) return foundation::Error{"no " + file + " in the main bundle"};
    std::ifstream in(*path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (!in) return foundation::Error{"cannot read " + file};
    const std::string xml = bytes.str();
    if (xml.size() > maxStoryboardBytes) return foundation::Error{file + " is larger than 1 MB"};

    const std::size_t document = findTag(xml, "document", "", 0, xml.size());
    if (document == std::string::npos) return foundation::Error{file + " holds no document"};
    auto initial = attribute(xml, document, "initialViewController");
    if (!initial || initial->empty()) return foundation::Error{file + " names no initial view controller"};
    const std::size_t controller = findTag(xml, "viewController", *initial, document, xml.size());
    if (controller == std::string::npos) return foundation::Error{file + " has no view controller " + *initial};
    // Without a closing tag the view and image searches run to the end of the text.
    std::size_t controllerEnd = xml.find("</viewController>", controller);
    if (controllerEnd == std::string::npos) controllerEnd = xml.size();
    const std::size_t view = findTag(xml, "view", "", controller, controllerEnd);
    if (view == std::string::npos) return foundation::Error{file + ": view controller " + *initial + " has no view"};

    Storyboard storyboard;
    // A view without an id is named by the initial controller's id.
    storyboard.viewID = attribute(xml, view, "id").value_or(*initial);
    // Each search resumes one byte past the previous hit, so each imageView start tag in range is
    // visited once; one without an image attribute adds nothing.
    for (std::size_t image = findTag(xml, "imageView", "", view, controllerEnd); image != std::string::npos;
         image = findTag(xml, "imageView", "", image + 1, controllerEnd)) {
        if (auto imageName = attribute(xml, image, "image")) storyboard.images.push_back(*imageName);
    }
    return storyboard;
}

// Runs under stateMutex from initWithStoryboard; the function-local static gives the observer an
// address that lives for the whole process.
void observeLoadFailure() {
    if (observing) return;
    observing = true;
    static const int observer = 0;
    uikit::NSNotificationCenter::defaultCenter().addObserver(
        &observer, [](const uikit::NSNotification&) { SplashScreen::hide(SplashHiddenBy::LoadFailure); },
        std::string(runtime::TRNJavaScriptDidFailToLoadNotification));
}

}  // namespace

void SplashScreen::initWithStoryboard(std::string_view storyboardName, const std::shared_ptr<uikit::UIView>& rootView) {
    auto storyboard = readStoryboard(storyboardName);
    // A failed read logs its own message and a missing root view logs "no root view"; either way
    // any splash already shown stays.
    if (!storyboard || !rootView) {
        ServiceLog::write("splash", "initWithStoryboard",
                          {{"name", std::string(storyboardName)},
                           {"error", storyboard ? std::string("no root view") : storyboard.error().message}});
        return;
    }
    // The root view is sized by its window only after the root-view hook answered; until then it
    // has no size, and the window will be the main screen's size.
    uikit::Rect frame = rootView->bounds();
    if (frame.size.width <= 0 || frame.size.height <= 0) frame = uikit::UIScreen::mainScreen().bounds();
    auto view = std::make_shared<uikit::UIView>(frame);
    view->setAccessibilityIdentifier(storyboard.value().viewID);
    for (const auto& image : storyboard.value().images) {
        auto imageView = std::make_shared<uikit::UIView>(frame);
        imageView->setAccessibilityIdentifier(image);
        view->addSubview(imageView);
    }
    rootView->addSubview(view);
    {
        std::lock_guard lock(stateMutex);
        // A splash from an earlier call is taken off its superview before being replaced.
        if (splashView && splashView != view) splashView->removeFromSuperview();
        splashView = view;
        observeLoadFailure();
    }
    ServiceLog::write("splash", "initWithStoryboard",
                      {{"name", std::string(storyboardName)},
                       {"view", storyboard.value().viewID},
                       {"images", std::to_string(storyboard.value().images.size())}});
}

void SplashScreen::hide(SplashHiddenBy by) {
    std::shared_ptr<uikit::UIView> view;
    {
        std::lock_guard lock(stateMutex);
        // The view is taken out under the lock but removed after the lock is released; a second
        // hide finds nothing and logs visible=no.
        view = std::move(splashView);
        splashView.reset();
    }
    if (view) view->removeFromSuperview();
    ServiceLog::write("splash", "hide",
                      {{"by", by == SplashHiddenBy::Script ? "script" : "load-failure"}, {"visible", view ? "yes" : "no"}});
}

std::shared_ptr<uikit::UIView> SplashScreen::visibleView() {
    std::lock_guard lock(stateMutex);
    return splashView;
}

// Unlike hide, writes no log line and removes the view while holding the lock.
void SplashScreen::resetForTesting() {
    std::lock_guard lock(stateMutex);
    if (splashView) splashView->removeFromSuperview();
    splashView.reset();
}

}  // namespace services
