/*
 * Chooses the script bundle to load: lists the update folders under the device home, reads each
 * manifest, orders the readable ones newest first and returns the first whose bundle passes the
 * path and SHA-256 checks, else the shipped main.jsbundle by location. readManifest turns a folder
 * into an Update, verify runs bundleInside, readBundleFile and the digest comparison on it, and
 * reject logs each refusal. No state is kept between calls; each bundleURL call rescans the
 * folder.
 */
#include "platform/services/update_client.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/files/bundle.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/foundation/files/property_list.hpp"
#include "platform/foundation/core/result.hpp"
#include "platform/foundation/files/small_file.hpp"
#include "platform/services/digest.hpp"
#include "platform/services/service_log.hpp"
#include "platform/services/value.hpp"

namespace services {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t maxManifestBytes = 64 * 1024;
// Far above any real bundle (a few megabytes); the text is held in memory until the engine has it.
constexpr std::size_t maxBundleBytes = 64 * 1024 * 1024;

// One update as its manifest describes it: folder is the listed path, folderName its last
// component, and sha256 is turned to lowercase in readManifest before verify compares it.
struct Update {
    std::string folderName;
    fs::path folder;
    std::string label;
    std::string bundle;
    std::string sha256;
    double installedAt = 0;
};

void reject(const std::string& folderName, const std::string& why) {
    ServiceLog::write("updates", "rejectUpdate", {{"folder", folderName}, {"error", why}});
}

// Exactly 64 characters from 0-9, a-f and A-F; mixed case passes and is lowered afterwards.
bool isHexDigest(const std::string& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

foundation::Result<Update> readManifest(const fs::path& folder) {
    Update update;
    update.folderName = folder.filename().string();
    update.folder = folder;
    auto manifest = foundation::readPropertyListFile(folder / "manifest.plist", maxManifestBytes,
                                                     foundation::FileNamed::byName);
    if (!manifest) {
        return manifest.error();
    }
    const Value& root = manifest.value();
    if (!root.isMap()) {
        return foundation::Error{"manifest.plist does not hold a dictionary"};
    }
    const Value* label = root.find("label");
    // A missing or non-text label falls back to the folder name, e.g. folder "42" logs label=42; a
    // wrong type is no error here.
    update.label = label != nullptr && label->isString() ? label->asString() : update.folderName;

    const Value* bundle = root.find("bundle");
    if (bundle == nullptr) {
        update.bundle = "main.jsbundle";
    } else if (bundle->isString()) {
        update.bundle = bundle->asString();
    } else {
        return foundation::Error{"manifest: bundle is not a text"};
    }

    const Value* sha = root.find("sha256");
    if (sha == nullptr || !sha->isString() || !isHexDigest(sha->asString())) {
        return foundation::Error{"manifest: sha256 is not 64 hexadecimal digits"};
    }
    update.sha256 = sha->asString();
    std::transform(update.sha256.begin(), update.sha256.end(), update.sha256.begin(),
                   [](char c) { return static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c); });

    const Value* installedAt = root.find("installedAt");
    // Integers and reals both pass; NaN and infinities are refused, which keeps the comparison in
    // installedUpdates' sort a strict ordering.
    if (installedAt == nullptr || !installedAt->isNumber() || !std::isfinite(installedAt->asNumber())) {
        return foundation::Error{"manifest: installedAt is not a number"};
    }
    update.installedAt = installedAt->asNumber();
    return update;
}

// The bundle file of an update, once it is known to lie inside the update's own folder.
foundation::Result<fs::path> bundleInside(const Update& update) {
    // Lexical checks come first: an empty or absolute path, or any '..' component, is refused
    // before the file system is touched.
    const fs::path relative(update.bundle);
    if (relative.empty() || relative.is_absolute()) {
        return foundation::Error{"bundle path must be relative to its update folder"};
    }
    for (const auto& part : relative) {
        if (part == "..") {
            return foundation::Error{"bundle path leaves its update folder"};
        }
    }
    std::error_code ec;
    const fs::path folder = fs::canonical(update.folder, ec);
    if (ec) {
        return foundation::Error{"cannot resolve the update folder: " + ec.message()};
    }
    // canonical needs the path to exist, so any failure here is reported as missing.
    const fs::path file = fs::canonical(update.folder / relative, ec);
    if (ec) {
        return foundation::Error{"bundle file " + update.bundle + " is missing"};
    }
    // Symbolic links are resolved by now, so a link pointing elsewhere is caught here.
    const auto [folderEnd, fileAt] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    // The resolved folder must be a whole-component prefix of the resolved file with at least one
    // more component: /h/updates/a against /h/updates/a/main.jsbundle passes, while the folder
    // itself or /h/updates/ab/x fails.
    if (folderEnd != folder.end() || fileAt == file.end()) {
        return foundation::Error{"bundle path leaves its update folder"};
    }
    // Tested on the resolved path, so a link to a folder or a device is refused.
    if (!fs::is_regular_file(file, ec)) {
        return foundation::Error{"bundle " + update.bundle + " is not a file"};
    }
    return file;
}

// The bundle's bytes, read once: a regular file (never a FIFO or a device) of a size that fits in
// memory.
foundation::Result<std::string> readBundleFile(const fs::path& file, const std::string& name) {
    auto bytes = foundation::readSmallFile(file, maxBundleBytes);
    if (auto* problem = std::get_if<foundation::SmallFileProblem>(&bytes)) {
        return foundation::Error{"cannot read bundle " + name + ": " + problem->reason};
    }
    return std::get<std::string>(std::move(bytes));
}

// The update's bundle, checked: the bytes hashed are the bytes handed on, so a file changed after
// the check changes nothing that runs.
foundation::Result<runtime::ScriptBundle> verify(const Update& update) {
    fs::path file = TRY(bundleInside(update));
    std::string text = TRY(readBundleFile(file, update.bundle));
    // Compared as text against the manifest value lowered in readManifest; on a match the same
    // string is moved into the ScriptBundle.
    if (sha256Hex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}) != update.sha256) {
        return foundation::Error{"sha256 of " + update.bundle + " does not match the manifest"};
    }
    return runtime::ScriptBundle(std::move(file), std::move(text));
}

// Installed updates with a readable manifest, newest first; the others are reported and left out.
std::vector<Update> installedUpdates(const fs::path& home) {
    std::vector<Update> updates;
    // No device home means no updates, and so does an updates path that is missing or is a
    // symbolic link, since symlink_status does not follow links.
    if (home.empty()) {
        return updates;
    }
    std::error_code ec;
    const fs::path root = home / "updates";
    if (!fs::is_directory(fs::symlink_status(root, ec))) {
        return updates;
    }
    std::vector<fs::path> folders;
    // A listing error ends the scan quietly with the entries read so far; sorting by path makes
    // reject lines come in name order.
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        folders.push_back(it->path());
    }
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folder : folders) {
        const std::string name = folder.filename().string();
        // Plain files and symbolic links, even ones to folders, are refused here.
        if (!fs::is_directory(fs::symlink_status(folder, ec))) {
            reject(name, "not a folder");
            continue;
        }
        auto update = readManifest(folder);
        if (!update) {
            reject(name, update.error().message);
            continue;
        }
        updates.push_back(std::move(update).value());
    }
    // Newest installedAt first, then folder name descending: two updates both at 1000 in folders a
    // and b try b first.
    std::sort(updates.begin(), updates.end(), [](const Update& a, const Update& b) {
        return a.installedAt != b.installedAt ? a.installedAt > b.installedAt : a.folderName > b.folderName;
    });
    return updates;
}

}  // namespace

std::optional<runtime::ScriptBundle> UpdateClient::bundleURL() {
    // A refused update is logged and the next older one tried; the first that verifies is returned
    // together with its text.
    for (const Update& update : installedUpdates(foundation::deviceHome())) {
        auto bundle = verify(update);
        if (!bundle) {
            reject(update.folderName, bundle.error().message);
            continue;
        }
        ServiceLog::write("updates", "bundleURL",
                          {{"source", "update"}, {"label", update.label}, {"file", bundle.value().url.string()}});
        return std::move(bundle).value();
    }
    auto shipped = foundation::Bundle::main().pathForResource("main", "jsbundle");
    if (!shipped) {
        ServiceLog::write("updates", "bundleURL", {{"error", "no verified update and no main.jsbundle in the main bundle"}});
        return std::nullopt;
    }
    ServiceLog::write("updates", "bundleURL", {{"source", "main-bundle"}, {"file", shipped->string()}});
    return runtime::ScriptBundle(std::move(*shipped));
}

}  // namespace services
