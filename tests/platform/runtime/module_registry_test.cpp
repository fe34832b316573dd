/*
 * Tests for the process-wide module class registry. Namespace-scope RegisterModule objects fill
 * it, and registeredModuleClasses lists them in registration order. ModuleClass derives the module
 * name, component name, kind and main-queue setup. checkModuleClass adds the listener methods to
 * event emitters. registerModuleClass refuses a class whose declarations do not fit its C++
 * functions, and leaves the registry size unchanged.
 */
#include "platform/runtime/module_registry.hpp"

#include <gmock/gmock.h>

#include <algorithm>

#include "tests/platform/runtime/test_modules.hpp"

namespace {

using ::testing::HasSubstr;

// Returns the runtime class name of every registered class, in registry order.
std::vector<std::string> registeredNames() {
    std::vector<std::string> names;
    for (const auto& c : runtime::registeredModuleClasses()) names.push_back(c->runtimeClassName);
    return names;
}

// TRNGreeter can only be in the registry through the RegisterModule object in its own unit,
// because no code refers to that unit.
TEST(ModuleRegistry, ARegistrationUnitNothingReferencesStillRegistersItsClass) {
    // greeter_registration.cpp is linked whole (an object library); no code refers to it.
    auto names = registeredNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "TRNGreeter"), names.end());
}

// The list is filtered by prefix so that classes registered elsewhere cannot affect it. The
// expected order matches the order of the RegisterModule objects in test_modules.cpp.
TEST(ModuleRegistry, KeepsTheOrderOfRegistration) {
    auto names = registeredNames();
    std::vector<std::string> ours;
    for (const auto& name : names) {
        if (name.starts_with("Test") || name.starts_with("TRNTest")) ours.push_back(name);
    }
    EXPECT_THAT(ours, ::testing::ElementsAre("TRNTestModule", "TestEmitter", "TestMainQueueModule", "TestLazyModule",
                                             "TRNTestBoxManager"));
}

TEST(ModuleRegistry, NamesFollowTheAnswerOrTheClassNameWithoutTheRuntimePrefix) {
    // Returns an empty pointer when no class matches. The checks below dereference the result
    // directly, so each class must be registered.
    auto find = [](std::string_view className) {
        for (const auto& c : runtime::registeredModuleClasses()) {
            if (c->runtimeClassName == className) return c;
        }
        return std::shared_ptr<const runtime::ModuleClass>();
    };
    // Greeter's moduleName() returns "", so the name falls back to "TRNGreeter" without its "TRN"
    // prefix. "MainQueueModule" cannot come from stripping a prefix of "TestMainQueueModule", so
    // it is that module's own answer.
    EXPECT_EQ(find("TRNGreeter")->moduleName(), "Greeter");
    EXPECT_EQ(find("TestEmitter")->moduleName(), "TestEmitter");
    EXPECT_EQ(find("TestMainQueueModule")->moduleName(), "MainQueueModule");
    EXPECT_EQ(find("TRNTestBoxManager")->moduleName(), "TestBoxManager");
    EXPECT_EQ(find("TRNTestBoxManager")->componentName(), "TestBox");
    EXPECT_EQ(find("TRNTestBoxManager")->kind, runtime::ModuleKind::ViewManager);
    EXPECT_EQ(find("TestEmitter")->kind, runtime::ModuleKind::EventEmitter);
}

// Trace: with no initialiser the result is false. With an initialiser it becomes true, but setting
// requiresMainQueueSetup to false then makes it false. So the default for requiresMainQueueSetup
// is neither true nor false: it is unset. An explicit answer overrides the initialiser, and the
// initialiser decides only when there is no answer.
TEST(ModuleRegistry, MainQueueSetUpFollowsTheAnswerOrAnInitialiserOfItsOwn) {
    runtime::ModuleClass c = runtime::moduleClassOf<tarn::testing::TestLazyModule>();
    EXPECT_FALSE(c.createdAtStartOnMainQueue());
    c.hasOwnInitializer = true;
    EXPECT_TRUE(c.createdAtStartOnMainQueue());
    c.requiresMainQueueSetup = false;
    EXPECT_FALSE(c.createdAtStartOnMainQueue());
    c.hasOwnInitializer = false;
    c.requiresMainQueueSetup = true;
    EXPECT_TRUE(c.createdAtStartOnMainQueue());
}

TEST(ModuleRegistry, EventEmittersGetTheListenerMethods) {
    auto checked = runtime::checkModuleClass(runtime::moduleClassOf<tarn::testing::TestEmitter>());
    ASSERT_TRUE(checked.ok());
    std::vector<std::string> names;
    for (const auto& s : checked.value().signatures) names.push_back(s.scriptName);
    // The emitter's two exported methods come first, followed by the addListener and
    // removeListeners methods that checkModuleClass appends for an event emitter.
    EXPECT_THAT(names, ::testing::ElementsAre("sendFromThreads", "sendUnsupported", "addListener", "removeListeners"));
}

// Target functions for declarations that must not fit: one takes two texts, the other takes only
// the promise blocks.
class Mismatched : public runtime::BridgeModule {
public:
    void twoTexts(std::string, std::string) {}
    void blocks(runtime::PromiseResolveBlock, runtime::PromiseRejectBlock) {}
};

// useBlocks picks which Mismatched function the declaration is bound to.
struct RefusedClass {
    const char* name;
    runtime::MethodRecord record;
    bool useBlocks;
    const char* why;
};

class RefusedClasses : public ::testing::TestWithParam<RefusedClass> {};

TEST_P(RefusedClasses, AreNotRegisteredAndSayWhy) {
    const auto& c = GetParam();
    runtime::ModuleClass moduleClass;
    moduleClass.runtimeClassName = "Mismatched";
    moduleClass.create = [] { return std::make_unique<Mismatched>(); };
    moduleClass.methods.push_back(c.useBlocks ? runtime::exportMethod(c.record, &Mismatched::blocks)
                                              : runtime::exportMethod(c.record, &Mismatched::twoTexts));
    // The size is taken before registering so the test can show that a refused class is never
    // added.
    auto before = runtime::registeredModuleClasses().size();
    auto status = runtime::registerModuleClass(std::move(moduleClass));
    ASSERT_FALSE(status.ok());
    EXPECT_THAT(status.error().message, HasSubstr("module class Mismatched"));
    EXPECT_THAT(status.error().message, HasSubstr(c.why));
    EXPECT_EQ(runtime::registeredModuleClasses().size(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedClasses,
    ::testing::Values(
        RefusedClass{"misplacedBlocks",
                     {"", "go:(TRNPromiseRejectBlock)reject then:(TRNPromiseResolveBlock)resolve", false},
                     true,
                     "the promise blocks must be the last two arguments"},
        RefusedClass{"countDiffers", {"", "go:(NSString *)a", false}, false, "declares 1 arguments but its function takes 2"},
        RefusedClass{"kindDiffers", {"", "go:(NSString *)a with:(double)b", false}, false,
                     "declares \"b\" as a number but its function takes a text"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
