#pragma once
// Stands for NSFileManager.defaultManager: app-group containers, existence checks and moves.
//
// App-group containers: the container of a group exists only when the main bundle's
// `Tarn.entitlements` lists the group in its `com.apple.security.application-groups` array, as a
// signed phone app is entitled to exactly the groups its entitlements name. It is the folder
// `AppGroups/<group id>/` of the device home, created (mode 0700) on first use. Its hidden
// temporary-items folder is made by the download path (`temporaryItemsDirectoryInDirectory`), never
// by the look-up, which readers use too. Group ids that could name another folder ("", ".", "..", a
// "/" or a NUL) get no container even when listed.
//
// What it does not do: copy across file systems (a move between two is refused with an error), or
// watch, list, or delete items (beyond clearing abandoned temporary items).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/core/ns_error.hpp"
#include "platform/foundation/core/result.hpp"
#include "platform/foundation/network/url.hpp"

namespace foundation {

// The array of the entitlements file that names the app groups the app may use.
inline constexpr const char* kApplicationGroupsEntitlement = "com.apple.security.application-groups";

// The hidden folder of each container where downloads are written before they are moved into place;
// being in the container, the move is a rename on the same file system.
inline constexpr const char* kTemporaryItemsFolderName = ".TemporaryItems";

class FileManager {
public:
    static FileManager& defaultManager();

    // containerURLForSecurityApplicationGroupIdentifier: — the container's directory URL (a file URL
    // ending in "/"), or nothing when the app is not entitled to the group, no device home is set, or
    // the folder cannot be created.
    std::optional<URL> containerURLForSecurityApplicationGroupIdentifier(std::string_view groupIdentifier) const;

    // The hidden temporary-items folder inside `directory` (a file URL), created (mode 0700) when
    // missing. Files written there move into `directory` by rename. Files left there untouched for
    // a day (by a program stopped in the middle of a download) are removed on the way.
    Result<URL> temporaryItemsDirectoryInDirectory(const URL& directory) const;

    // fileExistsAtPath: — true when any item is at `path`; a directory counts. Symbolic links are
    // followed, so a dangling one does not count.
    bool fileExistsAtPath(const std::string& path) const;
    // fileExistsAtPath:isDirectory: — the same, telling in `isDirectory` whether the item is a directory.
    bool fileExistsAtPath(const std::string& path, bool* isDirectory) const;

    // moveItemAtURL:toURL:error: — moves the item at `source` to `destination` (both file URLs) in one
    // atomic step that never replaces an existing destination. Nothing on success; otherwise the
    // error, described in the platform's words, e.g. for an existing destination:
    // “<name>” couldn’t be moved to “<folder>” because an item with the same name already exists.
    [[nodiscard]] std::optional<NSError> moveItemAtURL(const URL& source, const URL& destination) const;

private:
    FileManager() = default;
};

// The app groups that the main bundle's entitlements list; nothing when the file is missing or is
// not a property list with that array of texts.
std::optional<std::vector<std::string>> entitledApplicationGroups();

}  // namespace foundation
