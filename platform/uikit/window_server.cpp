/*
 * Turns a window's view tree into a flat list of visible views, back to front, with frames in
 * window coordinates. Any capture other than the display drops secure text-field canvases together
 * with their subtrees. Named views become text lines, indented by their number of named ancestors.
 * captureReport puts the on-screen and screenshot listings side by side within a byte limit,
 * cutting whole lines and noting how many were left out.
 */
#include "platform/uikit/window_server.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/uikit/text_field.hpp"

namespace uikit {
namespace {

// The display shows everything. Any other capture drops a canvas whose secure entry is on, and
// everything inside it goes too, because contents() skips a view before queuing its subviews.
bool leftOutOf(const UIView& view, CaptureKind kind) {
    if (kind == CaptureKind::Display) {
        return false;
    }
    const auto* canvas = dynamic_cast<const TextFieldCanvas*>(&view);
    return canvas && canvas->isSecure();
}

std::string number(double value) {
    char text[32];
    // Whole numbers below 1e15 print without a decimal point (393 gives "393"), which keeps %.0f
    // within the buffer; other values use %g (0.5 gives "0.5").
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        std::snprintf(text, sizeof text, "%g", value);
    }
    return text;
}

void appendLine(std::string& text, const DrawnView& view) {
    // Indentation stops at maxIndentLevels steps of two spaces; a deeper line keeps that
    // indentation and adds its depth in brackets, such as "[12] ".
    const int indent = std::min(view.namedDepth, WindowServer::maxIndentLevels);
    text.append(static_cast<std::size_t>(indent) * 2, ' ');
    if (view.namedDepth > WindowServer::maxIndentLevels) {
        text += "[" + std::to_string(view.namedDepth) + "] ";
    }
    text += view.name + " " + number(view.frame.origin.x) + "," + number(view.frame.origin.y) + " " +
            number(view.frame.size.width) + "x" + number(view.frame.size.height) + "\n";
}

// The lines of the named views, as long as they fit in `maxBytes`; `left` counts the lines that did not.
std::string listing(const std::vector<DrawnView>& drawn, std::size_t maxBytes, std::size_t& left) {
    std::string text;
    left = 0;
    for (const auto& view : drawn) {
        if (view.name.empty())
            continue;
        // Once one line has not fit, every later named line is only counted, even a shorter one
        // that would fit, so a listing never skips a line in the middle.
        if (left > 0) {
            ++left;
            continue;
        }
        const std::size_t before = text.size();
        appendLine(text, view);
        // An overflowing line is taken back whole, so the text always ends at a line break.
        if (text.size() > maxBytes) {
            text.resize(before);
            left = 1;
        }
    }
    return text;
}

std::string cutNote(std::size_t left, std::size_t maxBytes) {
    return "... " + std::to_string(left) + " more line" + (left == 1 ? "" : "s") +
           " left out: the answer holds at most " + std::to_string(maxBytes) + " bytes\n";
}

}  // namespace

std::vector<DrawnView> WindowServer::contents(const UIView& window, CaptureKind kind) {
    std::vector<DrawnView> drawn;
    // Back to front without recursing: the next view to draw is on top of the list, its subviews go
    // on in reverse so that the first is drawn first. The window is the origin of its coordinates.
    struct Pending {
        const UIView* view;
        Point origin;
        int namedDepth;
    };
    std::vector<Pending> pending{{&window, Point{}, 0}};
    while (!pending.empty()) {
        // The entry is copied out because pop_back ends it.
        const Pending next = pending.back();
        pending.pop_back();
        const UIView& view = *next.view;
        if (view.isHidden() || leftOutOf(view, kind)) {
            continue;
        }
        drawn.push_back(
            DrawnView{view.accessibilityIdentifier(), Rect{next.origin, view.frame().size}, next.namedDepth});
        // Only named views deepen the indentation of what they contain; unnamed ones are drawn but
        // pass their depth on unchanged.
        const int inner = next.namedDepth + (view.accessibilityIdentifier().empty() ? 0 : 1);
        const auto& children = view.subviews();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            const Rect frame = (*it)->frame();
            // A child's position is its parent's window position plus its frame origin: a parent
            // at 10,20 with a child at 5,5 gives 15,25.
            pending.push_back(
                {it->get(), Point{next.origin.x + frame.origin.x, next.origin.y + frame.origin.y}, inner});
        }
    }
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
        if (!view.name.empty())
            appendLine(text, view);
    }
    return text;
}

std::string WindowServer::captureReport(const UIView& window, std::size_t maxBytes) {
    const std::string onScreenTitle = "on screen:\n";
    const std::string screenshotTitle = "screenshot:\n";
    // Room for both titles and both notes; what is left is shared by the two listings.
    const std::size_t noteBytes = cutNote(std::size_t(-1), maxBytes).size();
    const std::size_t fixed = onScreenTitle.size() + screenshotTitle.size() + 2 * noteBytes;
    const std::size_t room = maxBytes > fixed ? maxBytes - fixed : 0;

    std::size_t displayLeft = 0;
    std::size_t screenshotLeft = 0;
    // Each listing is first limited to the whole room on its own; they are shared only when
    // together they overflow.
    std::string display = listing(onScreenContents(window), room, displayLeft);
    std::string captured = listing(screenshot(window), room, screenshotLeft);
    if (display.size() + captured.size() > room) {
        // Each listing keeps at least half the room, and the other's share when that needs less.
        const std::size_t capturedShare =
            std::min(captured.size(), std::max(room / 2, room - std::min(room, display.size())));
        const std::size_t displayShare = room - capturedShare;
        const auto cut = [](std::string& text, std::size_t share, std::size_t& left) {
            if (text.size() <= share)
                return;
            // After the last whole line that fits.
            const std::size_t lastNewline = share == 0 ? std::string::npos : text.rfind('\n', share - 1);
            const std::size_t end = lastNewline == std::string::npos ? 0 : lastNewline + 1;
            // Lines dropped here add to those the first pass already counted.
            left += static_cast<std::size_t>(
                std::count(text.begin() + static_cast<std::ptrdiff_t>(end), text.end(), '\n'));
            text.resize(end);
        };
        cut(display, displayShare, displayLeft);
        cut(captured, capturedShare, screenshotLeft);
    }
    // Each note follows the listing it belongs to.
    std::string report = onScreenTitle + display;
    if (displayLeft > 0)
        report += cutNote(displayLeft, maxBytes);
    report += screenshotTitle + captured;
    if (screenshotLeft > 0)
        report += cutNote(screenshotLeft, maxBytes);
    return report;
}

}  // namespace uikit
