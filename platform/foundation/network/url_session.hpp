#pragma once
// Stands for NSURLSession and its download tasks, on libcurl.
//
// A download task fetches its URL into a fresh temporary file and then calls its completion exactly
// once, on the session's serial callback queue (the runner given to the session), with the
// temporary file's location, the response and an error; each of them may be absent. The body streams
// straight to disk, so memory stays flat whatever the size. Downloads run concurrently on one worker
// thread of the session (a curl multi handle). The temporary file is removed after the completion
// returns unless the completion has moved it away — so move it within the completion.
//
// The worker thread stands apart from the thread host: it blocks in curl's own poll of the transfers'
// sockets, which no queue of the thread host can wait on, and it runs no task of the program (the
// completions go to the callback queue). The session starts it and joins it when it goes; the shared
// session is uninstalled before the thread host shuts down. With no transfer it sleeps until one comes.
//
// Only http and https are fetched, and redirects are followed to http and https only, at most 10.
// A file, data or ftp URL gets what the platform gives for a response that is not HTTP — a
// `URLResponse` without an HTTP part — and nothing is read from it; any other URL, relative ones
// included, fails with "unsupported URL", as does a redirect to one. A server that answers an http
// or https URL with something that is not HTTP fails with "bad server response". A transfer that
// makes no progress for `timeoutIntervalForRequest` fails with "The request timed out.".
//
// What it does not do: data or upload tasks, delegates, cookies, caching, authentication
// challenges, background sessions, cancelling single tasks, or decoding content encodings (it asks
// for none, so the stored body is the bytes the server sent).

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/once_function.hpp"
#include "platform/dispatch/task_runner.hpp"
#include "platform/foundation/core/ns_error.hpp"
#include "platform/foundation/network/url.hpp"

namespace foundation {

// NSHTTPURLResponse's part of a response.
struct HTTPURLResponse {
    int statusCode = 0;
};

// NSURLResponse: the URL that answered (after redirects) and, for an HTTP response, its HTTP part;
// `http` is empty for a response that is not HTTP (the platform's `as? HTTPURLResponse` failing).
struct URLResponse {
    URL url;
    std::optional<HTTPURLResponse> http;
};

struct URLSessionConfiguration {
    // timeoutIntervalForRequest: the longest a transfer may go without receiving anything (while
    // connecting included) before it fails as timed out.
    std::chrono::milliseconds timeoutIntervalForRequest{60'000};
    // Where download tasks that are not given a folder write their temporary files; empty means
    // "tmp" in the device home.
    std::filesystem::path temporaryDirectory;
};

// The completion of a download task: location of the temporary file, response, error.
using DownloadCompletion =
    dispatch::OnceFunction<void(std::optional<URL> location, std::optional<URLResponse> response,
                                std::optional<NSError> error)>;

class URLSessionDownloadTask;

class URLSession : public std::enable_shared_from_this<URLSession> {
public:
    // A session that calls every completion on `callbackQueue` (a serial runner).
    static std::shared_ptr<URLSession> sessionWithConfiguration(URLSessionConfiguration configuration,
                                                                dispatch::TaskRunnerRef callbackQueue);

    // The shared session of the current device context, installed at program start (or by a test)
    // with `setSharedSession`. Asserts that one is installed.
    static std::shared_ptr<URLSession> sharedSession();
    static void setSharedSession(std::shared_ptr<URLSession> session);

    // Stops the worker. Transfers still running end with the error "cancelled"; their completions
    // are still posted to the callback queue, once each. A completion must not own its session (the
    // last owner would then stop the worker from the worker's own thread).
    ~URLSession();

    URLSession(const URLSession&) = delete;
    URLSession& operator=(const URLSession&) = delete;

    const dispatch::TaskRunnerRef& callbackQueue() const { return callbackQueue_; }

    // downloadTaskWithURL:completionHandler: — a task that writes into the configuration's
    // temporary directory. Nothing happens until `resume()`.
    std::shared_ptr<URLSessionDownloadTask> downloadTaskWithURL(const URL& url, DownloadCompletion completion);

    // The same, writing the temporary file into `temporaryDirectory` (a file URL of an existing
    // folder). Give a folder on the destination's file system, such as the container's
    // `FileManager::temporaryItemsDirectoryInDirectory`, so that the completion's move is a rename.
    std::shared_ptr<URLSessionDownloadTask> downloadTaskWithURL(const URL& url, const URL& temporaryDirectory,
                                                                DownloadCompletion completion);

private:
    class Worker;

    URLSession(URLSessionConfiguration configuration, dispatch::TaskRunnerRef callbackQueue);

    friend class URLSessionDownloadTask;

    URLSessionConfiguration configuration_;
    dispatch::TaskRunnerRef callbackQueue_;
    std::unique_ptr<Worker> worker_;
};

class URLSessionDownloadTask {
public:
    // Starts the download; a second call does nothing.
    void resume();

private:
    friend class URLSession;
    URLSessionDownloadTask(std::shared_ptr<URLSession> session, URL url, std::filesystem::path temporaryDirectory,
                           DownloadCompletion completion);

    std::shared_ptr<URLSession> session_;
    URL url_;
    std::filesystem::path temporaryDirectory_;
    DownloadCompletion completion_;
    bool resumed_ = false;
};

}  // namespace foundation
