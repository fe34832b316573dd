#pragma once
// What every top-level presentation of an activity holds: the whole decoded document, fixed once
// built. The lock-screen and expanded Dynamic Island views derive from it and add their body.

#include <utility>

#include "liveactivity/model/activity_state.hpp"

namespace tarn {

class DocumentView {
public:
    explicit DocumentView(ActivityState data) : data_(std::move(data)) {}

    const ActivityState& data() const { return data_; }

protected:
    ActivityState data_;
};

}  // namespace tarn
