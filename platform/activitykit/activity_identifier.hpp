#pragma once
// Identifiers of activities: random (version 4) UUIDs in upper-case text, like the platform's
// "0F3C2A9E-...". Unpredictable and unique for all practical purposes; the store's unique key
// catches the rest.

#include <string>

namespace activitykit {

std::string makeActivityIdentifier();

}  // namespace activitykit
