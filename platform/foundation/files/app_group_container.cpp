// App-group containers of the file manager: the entitlement check and the container folders.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>

#include "platform/foundation/files/bundle.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/foundation/files/file_manager.hpp"
#include "platform/foundation/files/property_list.hpp"

namespace foundation {
namespace {

// A group id becomes a folder name: refuse those that name another folder.
bool isContainerFolderName(std::string_view groupIdentifier) {
    return isSafePlainFileName(groupIdentifier);
}

// mkdir that accepts an existing directory (never a file or a link to one under that name).
Status makePrivateDirectory(const std::filesystem::path& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return Error{"cannot create " + dir.string() + ": " + std::strerror(errno)};
    }
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return Error{dir.string() + " is not a folder"};
    }
    return Done{};
}

// Temporary items nobody has written for this long belong to a program that stopped mid-download.
constexpr auto kAbandonedAfter = std::chrono::hours(24);

void removeAbandonedItems(const std::filesystem::path& folder) {
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code entryError;
        if (entry.is_regular_file(entryError) && now - entry.last_write_time(entryError) > kAbandonedAfter) {
            std::filesystem::remove(entry.path(), entryError);
        }
    }
}

}  // namespace

std::optional<std::vector<std::string>> entitledApplicationGroups() {
    const auto file = Bundle::main().pathForResource("Tarn", "entitlements");
    if (!file) {
        return std::nullopt;
    }
    return propertyListStringArray(*file, kApplicationGroupsEntitlement);
}

std::optional<URL> FileManager::containerURLForSecurityApplicationGroupIdentifier(std::string_view groupIdentifier) const {
    if (!isContainerFolderName(groupIdentifier)) {
        return std::nullopt;
    }
    const auto groups = entitledApplicationGroups();
    if (!groups || std::find(groups->begin(), groups->end(), groupIdentifier) == groups->end()) {
        return std::nullopt;
    }
    const std::filesystem::path home = deviceHome();
    if (home.empty()) {
        return std::nullopt;
    }
    const std::filesystem::path groupsFolder = home / "AppGroups";
    const std::filesystem::path container = groupsFolder / std::string(groupIdentifier);
    if (!makePrivateDirectory(groupsFolder) || !makePrivateDirectory(container)) {
        return std::nullopt;
    }
    // Only the container itself: readers (the widget drawing a cover) look it up too and must not
    // touch the downloads' temporary items, which belong to the download path.
    return URL::fileURLWithPath(container, URL::IsDirectory::Yes);
}

Result<URL> FileManager::temporaryItemsDirectoryInDirectory(const URL& directory) const {
    if (!directory.isFileURL()) {
        return Error{"not a file URL: " + directory.absoluteString()};
    }
    const std::filesystem::path folder = std::filesystem::path(directory.path()) / kTemporaryItemsFolderName;
    TRY(makePrivateDirectory(folder));
    removeAbandonedItems(folder);
    return URL::fileURLWithPath(folder, URL::IsDirectory::Yes);
}

}  // namespace foundation
