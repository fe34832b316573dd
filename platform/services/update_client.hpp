#pragma once
// Stands for the over-the-air script-bundle update client (a CodePush-like SDK): it answers where
// the script bundle to load lies. Nothing is downloaded here; updates are folders that something
// else installed under `updates/` in the device home, and an update is only ever answered after
// its bundle file passed the check of its manifest.
//
// An update is a folder `<device home>/updates/<name>/` holding `manifest.plist`, a property-list
// dictionary:
//   label        text, optional (default: the folder name), shown in the log
//   bundle       text, optional (default "main.jsbundle"): the bundle file, relative to the folder
//   sha256       text, 64 hexadecimal digits: the SHA-256 of the bundle file
//   installedAt  integer, Unix time in milliseconds of the installation; the newest wins
// The answer is the newest update (installedAt, then folder name, descending) whose bundle file lies
// inside its folder (symbolic links resolved) and hashes to its manifest's sha256; else the main
// bundle's "main.jsbundle". Every update looked at and refused gets a line
// `service=updates op=rejectUpdate folder=<name> error=<why>`, and the call itself one line
// `service=updates op=bundleURL source=update|main-bundle label=<label> file=<path>` (or `error=`).
// The check runs at the call; the file is not pinned against later changes by its owner.

#include <filesystem>
#include <optional>

namespace services {

class UpdateClient {
public:
    // The bundle location, read from foundation::deviceHome() and foundation::Bundle::main();
    // nothing when there is neither a good update nor a bundled "main.jsbundle".
    static std::optional<std::filesystem::path> bundleURL();
};

}  // namespace services
