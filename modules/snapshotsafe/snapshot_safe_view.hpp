#pragma once
// ReactNativeBridgeSnapshotSafeView: the view of the script component of the same name, for content
// that must not appear in screenshots or screen recordings. All the protection is the capture-protected
// container's: the children the runtime adds land in its secure canvas, are drawn on screen, are left
// out of captures, and still receive touches. No fields or properties of its own.

#include "platform/uikit/capture_protected_view.hpp"

namespace tarn {

class ReactNativeBridgeSnapshotSafeView : public uikit::CaptureProtectedView {
public:
    // init: no frame; the runtime sets one by its layout.
    ReactNativeBridgeSnapshotSafeView() = default;
};

}  // namespace tarn
