#include "platform/uikit/window_server.hpp"

#include <cmath>
#include <cstdio>

#include "platform/uikit/text_field.hpp"

namespace uikit {
namespace {

bool leftOutOf(const UIView& view, CaptureKind kind) {
    if (kind == CaptureKind::Display) {
        return false;
    }
    const auto* canvas = dynamic_cast<const TextFieldCanvas*>(&view);
    return canvas && canvas->isSecure();
}

void draw(const UIView& view, Point origin, int namedDepth, CaptureKind kind, std::vector<DrawnView>& out) {
    if (view.isHidden() || leftOutOf(view, kind)) {
        return;
    }
    const Rect frame{origin, view.frame().size};
    out.push_back(DrawnView{view.accessibilityIdentifier(), frame, namedDepth});
    const int inner = namedDepth + (view.accessibilityIdentifier().empty() ? 0 : 1);
    for (const auto& child : view.subviews()) {
        const Point childOrigin{origin.x + child->frame().origin.x, origin.y + child->frame().origin.y};
        draw(*child, childOrigin, inner, kind, out);
    }
}

std::string number(double value) {
    char text[32];
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        std::snprintf(text, sizeof text, "%g", value);
    }
    return text;
}

}  // namespace

std::vector<DrawnView> WindowServer::contents(const UIView& window, CaptureKind kind) {
    std::vector<DrawnView> drawn;
    // The window is the origin of the coordinates it reports.
    draw(window, Point{}, 0, kind, drawn);
    return drawn;
}

std::vector<std::string> WindowServer::names(const std::vector<DrawnView>& drawn) {
    std::vector<std::string> out;
    for (const auto& view : drawn) {
        if (!view.name.empty()) out.push_back(view.name);
    }
    return out;
}

std::string WindowServer::describe(const std::vector<DrawnView>& drawn) {
    std::string text;
    for (const auto& view : drawn) {
        if (view.name.empty()) continue;
        text += std::string(static_cast<std::size_t>(view.namedDepth) * 2, ' ') + view.name + " " +
                number(view.frame.origin.x) + "," + number(view.frame.origin.y) + " " +
                number(view.frame.size.width) + "x" + number(view.frame.size.height) + "\n";
    }
    return text;
}

std::string WindowServer::captureReport(const UIView& window) {
    return "on screen:\n" + describe(onScreenContents(window)) + "screenshot:\n" + describe(screenshot(window));
}

}  // namespace uikit
