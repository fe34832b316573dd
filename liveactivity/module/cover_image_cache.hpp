#pragma once
// The cover image cache behind the countdown module's `downloadImage`: a series' cover stored as a
// file in the root of the app-group container, named by the last path component of its URL, so that
// the widget extension can show it without network access. A file that is there already is reported
// (304) and not fetched again; nothing here replaces, refreshes or deletes a cached file.

#include <string>

#include "liveactivity/module/module_promise.hpp"

namespace tarn {

// Caches the cover at `urlString` and answers through `resolve` with the JSON text of an
// `ImageDeployResponse` (path, lastPath, statusCode, errorMessage), or through `reject` when the
// downloaded file cannot be moved into place (two calls racing for one name: the second loses).
//
// Early outcomes (not supported, not a URL, no container, a last path component that cannot name a
// plain file in the container or is longer than 255 bytes, already cached) are answered before the
// call returns, on the caller's queue. Otherwise the download runs on the shared
// `foundation::URLSession` (which must be installed: uikit::installSharedURLSession) and is answered
// later from its callback queue: a scheme the session does not fetch included. Every call answers
// exactly once.
void downloadImage(std::string urlString, ResolveFunction resolve, RejectFunction reject);

}  // namespace tarn
