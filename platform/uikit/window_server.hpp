#pragma once
// Stands for the window server: what the display shows of a window, and what a screenshot or a
// screen recording (or mirrored output) of it captures. Nothing is rasterised here: the contents are
// the list of views drawn, back to front (a view before its subviews, subviews in order), each with
// its frame in the window's coordinates. A hidden view is not drawn, nor is anything inside it; a
// hidden window draws nothing. The one difference between the display and a capture: the content of a
// secure text-field canvas (see text_field.hpp) is drawn on the display and left out of captures.
// Main thread, like the views. However deep the tree, drawing walks it with a list of its own and the
// listings grow with the number of views, not with their depth.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/control/control_socket.hpp"
#include "platform/uikit/view.hpp"

namespace uikit {

struct DrawnView {
    std::string name;   // the view's accessibility identifier; empty for unnamed views
    Rect frame;         // in the window's coordinates
    int namedDepth = 0;  // how many named views it is drawn inside
    friend bool operator==(const DrawnView&, const DrawnView&) = default;
};

enum class CaptureKind { Display, Screenshot, ScreenRecording };

class WindowServer {
public:
    static std::vector<DrawnView> contents(const UIView& window, CaptureKind kind);
    static std::vector<DrawnView> onScreenContents(const UIView& window) {
        return contents(window, CaptureKind::Display);
    }
    static std::vector<DrawnView> screenshot(const UIView& window) { return contents(window, CaptureKind::Screenshot); }
    static std::vector<DrawnView> screenRecordingFrame(const UIView& window) {
        return contents(window, CaptureKind::ScreenRecording);
    }

    // The names of the named views, in drawing order.
    static std::vector<std::string> names(const std::vector<DrawnView>& drawn);
    // One line per named view, indented two spaces per named ancestor: "name x,y wxh". Past
    // `maxIndentLevels` ancestors the indentation stops growing and the line starts with the count
    // in brackets instead: "[40] name x,y wxh".
    static std::string describe(const std::vector<DrawnView>& drawn);
    static constexpr int maxIndentLevels = 20;
    // "on screen:" with the display's lines, then "screenshot:" with the screenshot's: what the host
    // answers when asked to compare the two for a window. Never longer than `maxBytes`: a listing that
    // does not fit is cut after a whole line and ends with a line saying how many were left out.
    static std::string captureReport(const UIView& window, std::size_t maxBytes = control::maxControlAnswerTextBytes);
};

}  // namespace uikit
