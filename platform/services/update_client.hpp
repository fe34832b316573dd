#pragma once
// Stands for the over-the-air script-bundle update client: it answers where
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
// An update's bundle is read once, at the call: the answer carries the very bytes that were hashed,
// and the runtime evaluates those, so a file changed or renamed over after the check changes nothing
// that runs. The bundle must be a regular file (not a FIFO or a device) of at most 64 MB. The
// shipped bundle is answered by location; the runtime reads it.
//
// Every entry of `updates/` is looked at, however many there are.

#include <optional>

#include "platform/runtime/script_bundle.hpp"

namespace services {

class UpdateClient {
public:
    // The bundle to load, from foundation::deviceHome() and foundation::Bundle::main(): a checked
    // update with its text, else the shipped "main.jsbundle" by location; nothing when there is
    // neither.
    static std::optional<runtime::ScriptBundle> bundleURL();
};

}  // namespace services
