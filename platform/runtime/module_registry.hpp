#pragma once
// The runtime's module registry: the list of module classes that the runtime looks in when it starts,
// in registration order. Static initialisers fill it before main:
//
//   namespace { const runtime::RegisterModule<Greeter> registration; }
//
// A static library drops object files that nothing references, static initialisers included, so a
// registration unit must be linked whole: put it in an OBJECT library (or link its archive with
// $<LINK_LIBRARY:WHOLE_ARCHIVE,...>).
//
// registerModuleClass checks the class first and refuses it, with an error in the log and the answer,
// when a declaration does not parse, misplaces the promise blocks, or disagrees with the C++ method it
// is bound to, or when two methods share a script name.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/core/result.hpp"
#include "platform/runtime/bridge_module.hpp"
#include "platform/runtime/event_emitter.hpp"
#include "platform/runtime/view_manager.hpp"

namespace runtime {

enum class ModuleKind { Module, EventEmitter, ViewManager };

struct ModuleClass {
    std::string runtimeClassName;
    std::string moduleNameAnswer;                // the class-level answer; often empty
    std::optional<bool> requiresMainQueueSetup;  // no answer: nullopt
    bool hasOwnInitializer = false;
    ModuleKind kind = ModuleKind::Module;
    std::vector<ExportedMethod> methods;
    std::function<std::unique_ptr<BridgeModule>()> create;

    // Filled by registration: one parsed signature per method, in the same order.
    std::vector<MethodSignature> signatures;

    // The script's name: the answer, or the class name without the runtime's class-name prefix.
    std::string moduleName() const;
    // The component a view manager serves: the class name without the prefix and without "Manager".
    std::string componentName() const;
    // True when the runtime creates the module on the main queue while it starts.
    bool createdAtStartOnMainQueue() const;
};

// Checks the class and appends it to the list (under the registry's lock).
foundation::Status registerModuleClass(ModuleClass moduleClass);
// Checks a class as registration would, without registering it.
foundation::Result<ModuleClass> checkModuleClass(ModuleClass moduleClass);
// A copy of the list, in registration order.
std::vector<std::shared_ptr<const ModuleClass>> registeredModuleClasses();

template <typename M>
ModuleClass moduleClassOf() {
    ModuleClass c;
    c.runtimeClassName = std::string(M::runtimeClassName);
    c.moduleNameAnswer = M::moduleName();
    if constexpr (requires { M::requiresMainQueueSetup(); }) {
        c.requiresMainQueueSetup = M::requiresMainQueueSetup();
    }
    if constexpr (requires { M::hasOwnInitializer; }) {
        c.hasOwnInitializer = M::hasOwnInitializer;
    }
    if constexpr (requires { M::exportedMethods(); }) {
        c.methods = M::exportedMethods();
    }
    if constexpr (std::derived_from<M, EventEmitter>) {
        c.kind = ModuleKind::EventEmitter;
        for (auto& method : EventEmitter::listenerMethods()) {
            c.methods.push_back(std::move(method));
        }
    } else if constexpr (std::derived_from<M, ViewManager>) {
        c.kind = ModuleKind::ViewManager;
    }
    c.create = [] { return std::make_unique<M>(); };
    return c;
}

// Registers M when constructed: for a static object of a registration unit.
template <typename M>
struct RegisterModule {
    RegisterModule() { registerOrReport(moduleClassOf<M>()); }
    static void registerOrReport(ModuleClass moduleClass);
};

void reportRefusedRegistration(const std::string& className, const foundation::Error& error);

template <typename M>
void RegisterModule<M>::registerOrReport(ModuleClass moduleClass) {
    std::string name = moduleClass.runtimeClassName;
    if (auto status = registerModuleClass(std::move(moduleClass)); !status) {
        reportRefusedRegistration(name, status.error());
    }
}

}  // namespace runtime
