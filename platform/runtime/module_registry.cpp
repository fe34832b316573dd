/*
 * Checks and keeps module classes. checkModuleClass parses each exported method's declaration,
 * matches it against the bound function's parameter kinds and stores the resulting signatures in
 * the class. registerModuleClass appends each checked class to one process-wide list guarded by
 * one mutex, and readers take a copy of that list.
 */
#include "platform/runtime/module_registry.hpp"

#include <mutex>
#include <set>

#include "platform/runtime/log.hpp"

namespace runtime {
namespace {

// Function-local statics are built on first use, so registrations made from static initialisers of
// other units find them ready whatever the unit order.
std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::shared_ptr<const ModuleClass>>& registry() {
    static std::vector<std::shared_ptr<const ModuleClass>> list;
    return list;
}

std::string withoutPrefix(const std::string& name) {
    if (name.starts_with(kRuntimeClassPrefix)) {
        return name.substr(kRuntimeClassPrefix.size());
    }
    return name;
}

bool compatible(ArgumentKind declared, ArgumentKind parameter) {
    // A function parameter of kind Any takes every declared kind; otherwise the kinds must be
    // equal, so a declared id needs an Any parameter.
    return declared == parameter || parameter == ArgumentKind::Any;
}

}  // namespace

std::string ModuleClass::moduleName() const {
    // E.g. "TRNLinkingManager" with an empty answer gives "LinkingManager".
    return moduleNameAnswer.empty() ? withoutPrefix(runtimeClassName) : moduleNameAnswer;
}

std::string ModuleClass::componentName() const {
    std::string name = withoutPrefix(runtimeClassName);
    constexpr std::string_view kSuffix = "Manager";
    // The size test keeps a name that is only "Manager": "TRNViewManager" gives "View", while
    // "TRNManager" gives "Manager".
    if (name.ends_with(kSuffix) && name.size() > kSuffix.size()) {
        name.resize(name.size() - kSuffix.size());
    }
    return name;
}

bool ModuleClass::createdAtStartOnMainQueue() const {
    // A class that gives no answer is created at start on the main queue only when it has its own
    // initialiser.
    return requiresMainQueueSetup.value_or(hasOwnInitializer);
}

foundation::Result<ModuleClass> checkModuleClass(ModuleClass c) {
    auto fail = [&](const std::string& why) {
        return foundation::Error{"module class " + c.runtimeClassName + ": " + why};
    };
    if (c.runtimeClassName.empty()) return fail("no runtime class name");
    if (!c.create) return fail("no way to create an instance");
    c.signatures.clear();
    std::set<std::string> names;
    for (const auto& method : c.methods) {
        auto parsed = parseMethodDeclaration(method.record);
        if (!parsed) return fail(parsed.error().message);
        auto& signature = parsed.value();
        if (!names.insert(signature.scriptName).second) {
            return fail("two methods are named \"" + signature.scriptName + "\"");
        }
        // The count includes the promise blocks, so the function must take them as parameters too.
        if (signature.arguments.size() != method.parameterKinds.size()) {
            return fail("method \"" + signature.scriptName + "\" declares " +
                        std::to_string(signature.arguments.size()) + " arguments but its function takes " +
                        std::to_string(method.parameterKinds.size()));
        }
        for (std::size_t i = 0; i < signature.arguments.size(); ++i) {
            const auto& declared = signature.arguments[i];
            if (!compatible(declared.kind, method.parameterKinds[i])) {
                return fail("method \"" + signature.scriptName + "\" declares \"" + declared.name + "\" as " +
                            describeKind(declared.kind) + " but its function takes " +
                            describeKind(method.parameterKinds[i]));
            }
        }
        c.signatures.push_back(std::move(signature));
    }
    return c;
}

foundation::Status registerModuleClass(ModuleClass moduleClass) {
    // The check runs outside the lock, and a refused class never reaches the list.
    ModuleClass checked = TRY(checkModuleClass(std::move(moduleClass)));
    std::lock_guard lock(registryMutex());
    registry().push_back(std::make_shared<const ModuleClass>(std::move(checked)));
    return foundation::Done{};
}

std::vector<std::shared_ptr<const ModuleClass>> registeredModuleClasses() {
    std::lock_guard lock(registryMutex());
    return registry();
}

void reportRefusedRegistration(const std::string& className, const foundation::Error& error) {
    logError("registration of " + className + " refused: " + error.message);
}

}  // namespace runtime
