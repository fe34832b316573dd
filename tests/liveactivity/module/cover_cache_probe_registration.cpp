// Registration unit of the test module: nothing references it, so it is linked whole.
#include "tests/liveactivity/module/cover_cache_probe_module.hpp"

#include "platform/runtime/module_registry.hpp"

namespace {
const runtime::RegisterModule<tarn::testing::CoverCacheProbe> registration;
}
