#pragma once
// Stands for the cloud-service client's options: what a configuration property list (the main
// bundle's "GoogleService-Info" files) says about the project. Reading writes one line,
// `service=cloud op=readOptions file=<name> project=<id>` or the same with `error=`. The API key is
// kept for the client but never written to a line.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/core/result.hpp"

namespace services {

struct CloudOptions {
    std::string sourceFile;     // file name the options were read from
    std::string googleAppID;    // GOOGLE_APP_ID, required
    std::string projectID;      // PROJECT_ID, required
    std::string apiKey;         // API_KEY (never logged)
    std::string bundleID;       // BUNDLE_ID
    std::string gcmSenderID;    // GCM_SENDER_ID
    std::string databaseURL;    // DATABASE_URL
    std::string storageBucket;  // STORAGE_BUCKET

    // Reads the options from the property list at `path`. An absent path (the bundle has no such
    // file), a missing or unreadable file, or one without GOOGLE_APP_ID and PROJECT_ID texts is an
    // error, logged as one line; the caller goes on without options.
    static foundation::Result<CloudOptions> fromFile(const std::optional<std::filesystem::path>& path);
};

}  // namespace services
