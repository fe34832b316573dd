/*
 * Turns a configuration property list into CloudOptions. parse reads the file and copies the known
 * keys into fields, and fromFile wraps it so every outcome, success or error, writes exactly one
 * readOptions line. The API key is copied into the options, but no log line here includes it.
 */
#include "platform/services/cloud_options.hpp"

#include "platform/foundation/files/property_list.hpp"
#include "platform/services/service_log.hpp"
#include "platform/services/value.hpp"

namespace services {
namespace {

foundation::Result<CloudOptions> parse(const std::filesystem::path& path) {
    auto document = foundation::readPropertyListFile(path, foundation::kMaxBundlePropertyListBytes,
                                                     foundation::FileNamed::byName);
    if (!document) {
        // Errors from reading the file pass through with their own message.
        return document.error();
    }
    const std::string name = path.filename().string();
    if (!document.value().isMap()) {
        return foundation::Error{name + " does not hold a dictionary"};
    }
    CloudOptions options;
    options.sourceFile = name;
    struct Key {
        const char* name;
        std::string CloudOptions::*field;
        bool required;
    };
    // Table order is checking order: the first failing key is the one named in the error. Required
    // keys must be non-empty texts. Optional ones may be missing or empty, but when present they
    // must still be texts; an API_KEY that is a number fails the whole read.
    static constexpr Key keys[] = {
        {"GOOGLE_APP_ID", &CloudOptions::googleAppID, true},
        {"PROJECT_ID", &CloudOptions::projectID, true},
        {"API_KEY", &CloudOptions::apiKey, false},
        {"BUNDLE_ID", &CloudOptions::bundleID, false},
        {"GCM_SENDER_ID", &CloudOptions::gcmSenderID, false},
        {"DATABASE_URL", &CloudOptions::databaseURL, false},
        {"STORAGE_BUCKET", &CloudOptions::storageBucket, false},
    };
    for (const Key& key : keys) {
        const Value* value = document.value().find(key.name);
        if (value == nullptr) {
            if (key.required) {
                return foundation::Error{name + " has no " + key.name};
            }
            continue;
        }
        const std::string* text = value->isString() ? &value->asString() : nullptr;
        if (text == nullptr || (key.required && text->empty())) {
            return foundation::Error{name + ": " + key.name + " is not a non-empty text"};
        }
        // Member-pointer assignment: writes the text into the field the table names for this key.
        options.*key.field = *text;
    }
    return options;
}

}  // namespace

foundation::Result<CloudOptions> CloudOptions::fromFile(const std::optional<std::filesystem::path>& path) {
    if (!path) {
        ServiceLog::write("cloud", "readOptions", {{"error", "no configuration file in the main bundle"}});
        return foundation::Error{"no configuration file in the main bundle"};
    }
    auto options = parse(*path);
    if (!options) {
        ServiceLog::write("cloud", "readOptions",
                          {{"file", path->filename().string()}, {"error", options.error().message}});
        return options;
    }
    ServiceLog::write("cloud", "readOptions",
                      {{"file", options.value().sourceFile}, {"project", options.value().projectID}});
    return options;
}

}  // namespace services
