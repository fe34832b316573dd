// Registers the snapshot-safe view manager for this test binary, as the app's registration unit does.
#include <cstdio>

#include "modules/snapshotsafe/snapshot_safe_view_manager.hpp"

namespace {
const bool registered = [] {
    auto status = tarn::registerSnapshotSafeViewManager();
    if (!status) std::fprintf(stderr, "%s\n", status.error().message.c_str());
    return static_cast<bool>(status);
}();
}  // namespace
