/*
 * Hands back the build-time TARN_APP_GROUP setting as is; nothing is read at run time.
 */
#include "liveactivity/model/app_group.hpp"

namespace tarn {

std::string_view appGroupIdentifier() {
    return TARN_APP_GROUP;
}

}  // namespace tarn
