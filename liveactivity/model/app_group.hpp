#pragma once

#include <string_view>

namespace tarn {

// The app-group identifier that the app and the widget extension are both entitled to; a build-time
// setting (TARN_APP_GROUP).
std::string_view appGroupIdentifier();

}  // namespace tarn
