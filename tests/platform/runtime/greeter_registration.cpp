// Registration unit of the example module: nothing references it, so it must be linked whole.
#include "tests/platform/runtime/greeter_module.hpp"

#include "platform/runtime/module_registry.hpp"

namespace {
const runtime::RegisterModule<tarn::testing::Greeter> registration;
}
