#include "liveactivity/module/cover_image_cache.hpp"

#include <optional>
#include <string_view>
#include <utility>

#include "liveactivity/model/app_group.hpp"
#include "liveactivity/model/result_documents.hpp"
#include "liveactivity/module/activity_support.hpp"
#include "platform/foundation/files/file_manager.hpp"
#include "platform/foundation/network/url.hpp"
#include "platform/foundation/network/url_session.hpp"

namespace tarn {
namespace {

using foundation::FileManager;
using foundation::NSError;
using foundation::URL;
using foundation::URLResponse;

void answer(const ResolveFunction& resolve, const ImageDeployResponse& response) {
    resolve(encodeResponse(response));
}

void answerFailure(const ResolveFunction& resolve, std::optional<std::string> errorMessage) {
    answer(resolve, {std::nullopt, std::nullopt, StatusCode::failure, std::move(errorMessage)});
}

// The longest file name, in bytes, that the file systems of both platforms take.
constexpr std::size_t kMaximumFileNameBytes = 255;

// Why a last path component cannot name a plain file of the container (it fails
// `isSafePlainFileName`). The name itself is not quoted: it may hold a NUL or bytes that are not text.
std::string_view fileNameProblem(std::string_view name) {
    if (name.empty()) {
        return "is empty";
    }
    if (name == "/") {
        return "is \"/\"";
    }
    if (name == ".") {
        return "is \".\"";
    }
    if (name == "..") {
        return "is \"..\"";
    }
    if (name.find('/') != std::string_view::npos) {
        return "contains \"/\"";
    }
    return "contains a NUL byte";
}

std::string unusableFileNameMessage(const std::string& urlString, std::string_view problem) {
    std::string message = "Cannot store the image of the urlString ";
    message.append(urlString).append(" in the app group container: its last path component ");
    message.append(problem).append(".");
    return message;
}

// The download's completion, on the shared session's callback queue: the first check that applies
// answers. The temporary file is moved within the completion, since the session removes it after.
void completeDownload(const URL& destination, const std::optional<URL>& location,
                      const std::optional<URLResponse>& response, const std::optional<NSError>& error,
                      const ResolveFunction& resolve, const RejectFunction& reject) {
    if (error) {
        answerFailure(resolve, error->localizedDescription());
        return;
    }
    if (!response || !response->http) {
        answerFailure(resolve, std::nullopt);
        return;
    }
    const int status = response->http->statusCode;
    if (status != 200) {
        answer(resolve, {std::nullopt, std::nullopt, status, std::nullopt});
        return;
    }
    if (!location) {
        answerFailure(resolve, "Failed to download image.");
        return;
    }
    // Never replaces: of two calls racing for one name, the second move fails here.
    if (auto moveError = FileManager::defaultManager().moveItemAtURL(*location, destination)) {
        reject("Error downloading image: " + moveError->localizedDescription() + ".", std::string(),
               foundation::Error{moveError->localizedDescription()});
        return;
    }
    answer(resolve, {destination.path(), destination.lastPathComponent(), status, std::nullopt});
}

}  // namespace

void downloadImage(std::string urlString, ResolveFunction resolve, RejectFunction reject) {
    if (!isActivitySupported()) {
        answer(resolve, {std::nullopt, std::nullopt, StatusCode::notSupported, std::string(kUnsupportedFeatureMessage)});
        return;
    }
    const std::optional<URL> url = URL::fromString(urlString);
    if (!url) {
        answerFailure(resolve, "Cannot create URL from the urlString: " + urlString + ".");
        return;
    }
    const FileManager& fileManager = FileManager::defaultManager();
    const std::optional<URL> container =
        fileManager.containerURLForSecurityApplicationGroupIdentifier(appGroupIdentifier());
    if (!container) {
        answer(resolve, {std::nullopt, std::nullopt, StatusCode::notSupported,
                         std::string("Can't get access to the app group container")});
        return;
    }
    // The download path makes the container's temporary-items folder (and clears what stopped
    // downloads left there) before any name is checked, so that a cover can never take its name.
    auto temporaryItems = fileManager.temporaryItemsDirectoryInDirectory(*container);

    // The name comes from outside: it must name a plain file in the container's root, never the
    // container itself, a folder above it or one inside it.
    const std::string name = url->lastPathComponent();
    if (!foundation::isSafePlainFileName(name)) {
        answerFailure(resolve, unusableFileNameMessage(urlString, fileNameProblem(name)));
        return;
    }
    // Refused before the download, which could only end in a move that fails.
    if (name.size() > kMaximumFileNameBytes) {
        answerFailure(resolve, unusableFileNameMessage(urlString, "is longer than 255 bytes"));
        return;
    }
    const URL destination = container->appendingPathComponent(name);
    bool isDirectory = false;
    if (fileManager.fileExistsAtPath(destination.path(), &isDirectory)) {
        if (isDirectory) {
            answerFailure(resolve, unusableFileNameMessage(urlString, "names a directory"));
            return;
        }
        answer(resolve, {destination.path(), destination.lastPathComponent(), StatusCode::alreadyCached, std::nullopt});
        return;
    }

    // Every URL goes to the session, which fetches only http and https: file, data and ftp get a
    // response that is not HTTP with nothing read, any other scheme (or none) "unsupported URL".
    foundation::DownloadCompletion completion =
        [destination, resolve = std::move(resolve), reject = std::move(reject)](
            std::optional<URL> location, std::optional<URLResponse> response, std::optional<NSError> error) {
            completeDownload(destination, location, response, error, resolve, reject);
        };
    const auto session = foundation::URLSession::sharedSession();
    // Written next to the destination, so that the move is a rename on one file system.
    const auto task = temporaryItems ? session->downloadTaskWithURL(*url, temporaryItems.value(), std::move(completion))
                                     : session->downloadTaskWithURL(*url, std::move(completion));
    task->resume();
}

}  // namespace tarn
