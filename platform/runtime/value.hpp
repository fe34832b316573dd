#pragma once
// The plain C++ form of a script value, the one shape in which values cross the bridge: absent (the
// script's null and undefined), truth value, number, text, list and map. Engine values never leave the
// JavaScript thread; the bridge converts to and from this form there. It is Foundation's value type,
// the same one the operating system's payloads and the platform services use.

#include "platform/foundation/core/value.hpp"

namespace runtime {

using foundation::Value;
using foundation::ValueList;
using foundation::ValueMap;

}  // namespace runtime
