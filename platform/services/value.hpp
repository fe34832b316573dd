#pragma once
// The services receive the platform's property-list objects (launch options, URL-opening options and
// annotations, push payloads, what a property-list file holds) as Foundation's value type.

#include "platform/foundation/core/value.hpp"

namespace services {

using foundation::Value;
using foundation::ValueList;
using foundation::ValueMap;

}  // namespace services
