/*
 * Keeps the default centre's registrations as shared records in one list under one mutex. Posting
 * copies the matching records out under that lock, then runs each action under the record's own
 * call mutex. Removal takes the records out of the list, then passes through each call mutex and
 * marks the record removed. So once removeObserver returns, no action of that observer can start.
 */
#include "platform/uikit/notification_center.hpp"

#include <algorithm>

namespace uikit {

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
    static NSNotificationCenter center;
    return center;
}

void NSNotificationCenter::addObserver(const void* observer, Action action, std::string name) {
    // The record is filled in before the lock is taken, so the list's mutex is held only for the
    // push.
    auto registration = std::make_shared<Registration>();
    registration->observer = observer;
    registration->name = std::move(name);
    registration->action = std::move(action);
    std::lock_guard lock(mutex_);
    registrations_.push_back(std::move(registration));
}

void NSNotificationCenter::removeObserver(const void* observer) {
    std::vector<std::shared_ptr<Registration>> removed;
    {
        std::lock_guard lock(mutex_);
        // stable_partition keeps the remaining registrations in the order they were added, which
        // is the order posts call them in, and moves this observer's records to the tail.
        auto firstRemoved = std::stable_partition(registrations_.begin(), registrations_.end(),
                                                  [&](const auto& r) { return r->observer != observer; });
        // The records are copied out before the erase, so they stay alive for the marking below,
        // which runs outside the list's lock.
        removed.assign(firstRemoved, registrations_.end());
        registrations_.erase(firstRemoved, registrations_.end());
    }
    // Waits for an action running on another thread, so the observer can be destroyed afterwards.
    for (const auto& registration : removed) {
        std::lock_guard callLock(registration->callMutex);
        registration->removed = true;
    }
}

void NSNotificationCenter::postNotificationName(std::string_view name) {
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& registration : registrations_) {
            if (registration->name == name) {
                // The shared pointers are copied, so a record removed meanwhile stays alive until
                // its turn below, where its removed flag skips it.
                matching.push_back(registration);
            }
        }
    }
    const NSNotification notification{std::string(name)};
    // Actions run outside the list's lock so that they may add or remove observers themselves.
    for (const auto& registration : matching) {
        std::lock_guard callLock(registration->callMutex);
        if (!registration->removed) {
            registration->action(notification);
        }
    }
}

}  // namespace uikit
