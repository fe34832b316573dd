/*
 * Keeps a table from delegate class names to factories, guarded by one mutex: registration adds
 * entries, and makeApplicationDelegate copies a factory out under the lock and calls it after
 * releasing it.
 */
#include "platform/uikit/application_delegate.hpp"

#include <map>
#include <mutex>

namespace uikit {
namespace {

std::mutex tableMutex;
// The transparent comparator lets find take a string_view without building a string.
std::map<std::string, ApplicationDelegateFactory, std::less<>>& classTable() {
    static std::map<std::string, ApplicationDelegateFactory, std::less<>> table;
    return table;
}

}  // namespace

void registerApplicationDelegateClass(std::string name, ApplicationDelegateFactory factory) {
    std::lock_guard lock(tableMutex);
    // emplace leaves an existing entry untouched, so the first registration of a name wins.
    classTable().emplace(std::move(name), std::move(factory));
}

std::unique_ptr<UIApplicationDelegate> makeApplicationDelegate(std::string_view name) {
    ApplicationDelegateFactory factory;
    {
        std::lock_guard lock(tableMutex);
        auto it = classTable().find(name);
        if (it == classTable().end()) return nullptr;
        factory = it->second;
    }
    // Called unlocked, so a factory that itself registers or makes delegates cannot deadlock on
    // tableMutex.
    return factory();
}

}  // namespace uikit
