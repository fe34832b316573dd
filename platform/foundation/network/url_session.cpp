/*
 * Runs download tasks for http and https URLs on one worker thread per session through a libcurl
 * multi handle. Each body goes into a temporary file, and the completion is posted to the
 * session's callback queue. resume builds a Transfer and passes it to Worker::add. The worker
 * thread moves arrivals from incoming_ into active_, lets curl drive them, and ends each through
 * finish, expireStalledTransfers or, at shut-down, as cancelled. Every ending goes through
 * deliver, whose TemporaryFileGuard removes the file once the completion has run or been dropped.
 * Other schemes never reach the worker: resume answers them at once.
 */
#include "platform/foundation/network/url_session.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/device/device_context.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/foundation/network/url_session_errors.hpp"

namespace foundation {
namespace {

using Clock = std::chrono::steady_clock;

// Passed as CURLOPT_MAXREDIRS, so curl follows at most this many redirects before failing the
// transfer.
constexpr long kMaximumRedirects = 10;

// curl_global_init must run once per process before other curl use; call_once keeps sessions
// constructed at the same time from running it twice.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Removes the temporary file when the delivery of a completion is over, whether the completion
// ran or its task was dropped unrun. A file the completion moved away is simply not there any more.
class TemporaryFileGuard {
public:
    TemporaryFileGuard() = default;
    explicit TemporaryFileGuard(std::filesystem::path path) : path_(std::move(path)) {}
    // The moved-from guard is left with an empty path, so only the last holder unlinks; this lets
    // the guard move into the posted task.
    TemporaryFileGuard(TemporaryFileGuard&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    TemporaryFileGuard& operator=(TemporaryFileGuard&&) = delete;
    ~TemporaryFileGuard() {
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }

private:
    std::filesystem::path path_;
};

void deliver(const dispatch::TaskRunnerRef& queue, DownloadCompletion completion, std::optional<URL> location,
             std::optional<URLResponse> response, std::optional<NSError> error, std::filesystem::path temporaryFile) {
    // The task holds the runner by plain pointer: it only runs on that runner, so the runner is alive.
    // A callback queue that has shut down drops the completion, as it drops the ones still queued,
    // and the temporary file goes with it.
    static_cast<void>(queue->post([runner = queue.get(), completion = std::move(completion),
                                   location = std::move(location), response = std::move(response),
                                   error = std::move(error),
                                   guard = TemporaryFileGuard(std::move(temporaryFile))]() mutable {
        assert(runner->runsTasksOnCurrentThread() && "download completions run on the session's callback queue");
        (void)runner;
        // The completion is called as an rvalue, once; the guard's destructor then removes the
        // file when the task is destroyed.
        std::move(completion)(std::move(location), std::move(response), std::move(error));
    }));
}

// One download, owned first by incoming_ and then by active_. Its address is the user data of all
// three curl callbacks, so it stays behind a unique_ptr, whose moves leave that address unchanged.
// downloaded and uploaded start at -1, so curl's first progress report always counts as progress.
struct Transfer {
    explicit Transfer(URL u) : url(std::move(u)) {}

    URL url;
    std::filesystem::path temporaryDirectory;
    DownloadCompletion completion;

    std::filesystem::path temporaryFile;
    // The open temporary file, -1 once closed. detach and fail close it before delivery; otherwise
    // the destructor does.
    int fd = -1;
    CURL* easy = nullptr;
    Clock::time_point lastProgress;
    curl_off_t downloaded = -1;
    curl_off_t uploaded = -1;
    // The errno of the first failed write, copied into the error in finish.
    int writeErrno = 0;

    // Frees the easy handle only now, after detach or fail, because finish still reads information
    // from it after detaching.
    ~Transfer() {
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Writes the whole chunk, looping over partial writes and EINTR. Any body data resets the stall
// clock.
size_t writeBody(char* data, size_t size, size_t count, void* userData) {
    auto* transfer = static_cast<Transfer*>(userData);
    transfer->lastProgress = Clock::now();
    const size_t total = size * count;
    size_t written = 0;
    while (written < total) {
        const ssize_t n = ::write(transfer->fd, data + written, total - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            transfer->writeErrno = errno;
            return 0;  // curl ends the transfer with CURLE_WRITE_ERROR
        }
        written += static_cast<size_t>(n);
    }
    return total;
}

// Header bytes count as activity; returning the full size lets curl go on.
size_t receiveHeader(char*, size_t size, size_t count, void* userData) {
    static_cast<Transfer*>(userData)->lastProgress = Clock::now();
    return size * count;
}

// curl calls this repeatedly even when nothing moves; lastProgress changes only when a byte count
// changes, so a connection that stays open but sends nothing still times out. Returning 0 lets the
// transfer continue.
int noteProgress(void* userData, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto* transfer = static_cast<Transfer*>(userData);
    if (downloaded != transfer->downloaded || uploaded != transfer->uploaded) {
        transfer->downloaded = downloaded;
        transfer->uploaded = uploaded;
        transfer->lastProgress = Clock::now();
    }
    return 0;
}

}  // namespace

// One thread driving every transfer of the session through one curl multi handle. Tasks arrive
// through `add` from any thread; completions leave through the callback queue.
class URLSession::Worker {
public:
    // The thread starts in the body, after every member, mutex_, incoming_ and active_ included,
    // is constructed, so run finds them ready.
    Worker(std::chrono::milliseconds timeout, dispatch::TaskRunnerRef callbackQueue)
        : timeout_(timeout), callbackQueue_(std::move(callbackQueue)) {
        initialiseCurlOnce();
        multi_ = curl_multi_init();
        thread_ = std::thread([this] { run(); });
    }

    // stopping_ is set under the lock, and the wakeup interrupts curl_multi_poll so run sees it at
    // once. join waits until run has cancelled every transfer; the multi handle is freed only
    // after that, since the thread uses it until then.
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        curl_multi_wakeup(multi_);
        thread_.join();
        curl_multi_cleanup(multi_);
    }

    // Callable from any thread. The wakeup ends a pending poll, so the new transfer starts without
    // waiting out the poll's time-out.
    void add(std::unique_ptr<Transfer> transfer) {
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(transfer));
        }
        curl_multi_wakeup(multi_);
    }

private:
    // Each turn takes arrivals under the lock, starts them outside it, lets curl perform, ends
    // finished transfers, expires stalled ones, then polls.
    void run() {
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> arrived;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) {
                    break;
                }
                arrived.swap(incoming_);
            }
            for (auto& transfer : arrived) {
                start(std::move(transfer));
            }
            int running = 0;
            curl_multi_perform(multi_, &running);
            int queued = 0;
            // curl_multi_info_read gives null when no message is left; finish removes each
            // finished handle from the multi handle.
            while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    finish(message->easy_handle, message->data.result);
                }
            }
            // Runs after finished transfers are ended, so a transfer that has just completed is
            // never timed out.
            const auto nextDeadline = expireStalledTransfers();
            // With nothing to transfer there is nothing to time out: sleep until `add` or the
            // destructor wakes the handle.
            const auto wait =
                active_.empty()
                    ? std::chrono::milliseconds(std::numeric_limits<int>::max())
                    : std::clamp(
                          std::chrono::duration_cast<std::chrono::milliseconds>(nextDeadline - Clock::now()),
                          std::chrono::milliseconds(1), std::chrono::milliseconds(1000));
            // Example: a deadline 250 ms away polls 250 ms, a deadline already past polls 1 ms,
            // and nextDeadline is never more than one second ahead, so the loop wakes at least
            // once a second while transfers run.
            curl_multi_poll(multi_, nullptr, 0, static_cast<int>(wait.count()), nullptr);
        }
        // Shut-down: every transfer still here ends as cancelled, its completion posted once.
        std::vector<std::unique_ptr<Transfer>> left;
        {
            std::lock_guard lock(mutex_);
            left.swap(incoming_);
        }
        for (auto& transfer : left) {
            NSError error = urlError(URLErrorCode::Cancelled, transfer->url.absoluteString());
            fail(std::move(transfer), std::move(error));
        }
        // detach erases each entry, so active_ shrinks to empty and each completion is posted
        // once, as Cancelled.
        while (!active_.empty()) {
            CURL* easy = active_.begin()->first;
            std::unique_ptr<Transfer> transfer = detach(easy);
            NSError error = urlError(URLErrorCode::Cancelled, transfer->url.absoluteString());
            fail(std::move(transfer), std::move(error));
        }
    }

    // mkostemps replaces the XXXXXX and keeps the 4-character ".tmp" suffix, creating a new file;
    // on failure its errno is kept as the underlying error.
    void start(std::unique_ptr<Transfer> transfer) {
        const std::string urlText = transfer->url.absoluteString();
        std::string pattern = (transfer->temporaryDirectory / "Download_XXXXXX.tmp").string();
        transfer->fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
        if (transfer->fd < 0) {
            NSError error = urlError(URLErrorCode::CannotCreateFile, urlText);
            error.underlyingPOSIXError = errno;
            fail(std::move(transfer), std::move(error));
            return;
        }
        // Set only once the file exists, so fail never unlinks an unfilled pattern.
        transfer->temporaryFile = pattern;

        CURL* easy = curl_easy_init();
        transfer->easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, urlText.c_str());
        // Only http and https are allowed, both for the first request and for every redirect
        // target.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaximumRedirects);
        // Keeps curl from using signals, which it needs when it runs off the main thread.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "Tarn (URL session)");
        // Loopback never goes through a proxy from the environment.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        // Every callback receives the Transfer's raw address, which stays valid once the
        // unique_ptr moves into active_.
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, receiveHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
        // Progress must be switched on, or the transfer-info callback is never called.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, noteProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
        // The stall clock starts here, so a server that never answers times out after
        // timeoutIntervalForRequest.
        transfer->lastProgress = Clock::now();
        // On failure, fail closes and unlinks the file, and the Transfer's destructor frees the
        // easy handle.
        if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
            fail(std::move(transfer), urlError(URLErrorCode::Unknown, urlText));
            return;
        }
        active_.emplace(easy, std::move(transfer));
    }

    // Removes the transfer from active_ and from the multi handle, and closes the file so its
    // bytes are complete before any completion reads it. The easy handle stays alive with the
    // Transfer.
    std::unique_ptr<Transfer> detach(CURL* easy) {
        auto found = active_.find(easy);
        assert(found != active_.end());
        std::unique_ptr<Transfer> transfer = std::move(found->second);
        active_.erase(found);
        curl_multi_remove_handle(multi_, easy);
        if (transfer->fd >= 0) {
            ::close(transfer->fd);
            transfer->fd = -1;
        }
        return transfer;
    }

    void finish(CURL* easy, CURLcode result) {
        std::unique_ptr<Transfer> transfer = detach(easy);
        const std::string urlText = transfer->url.absoluteString();
        if (result != CURLE_OK) {
            NSError error = transferError(easy, result, urlText);
            if (result == CURLE_WRITE_ERROR && transfer->writeErrno != 0) {
                error.underlyingPOSIXError = transfer->writeErrno;
            }
            fail(std::move(transfer), std::move(error));
            return;
        }
        // A completed transfer is a success whatever its status; a 404 reaches the completion with
        // the file and status 404.
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        char* effective = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
        // The effective URL is the one answered after redirects; if it does not parse, the
        // requested URL stands in the response.
        std::optional<URL> answeredURL = effective != nullptr ? URL::fromString(effective) : std::nullopt;
        URLResponse response{answeredURL.value_or(transfer->url), HTTPURLResponse{static_cast<int>(status)}};
        // The file path moves into the guard, which removes the file once the completion returns,
        // so a completion that wants the file must move it away first.
        URL location = URL::fileURLWithPath(transfer->temporaryFile);
        std::filesystem::path file = std::exchange(transfer->temporaryFile, {});
        deliver(callbackQueue_, std::move(transfer->completion), std::move(location), std::move(response),
                std::nullopt, std::move(file));
    }

    // curl says "unsupported protocol" both for a redirect to a scheme it may not fetch and for a
    // reply that is not HTTP (no status line, an unknown version) to an http or https URL; the
    // platform calls the second a bad server response, since the URL was fine.
    static NSError transferError(CURL* easy, CURLcode result, const std::string& urlText) {
        if (result == CURLE_UNSUPPORTED_PROTOCOL) {
            char* effective = nullptr;
            curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
            const std::optional<URL> fetched =
                effective != nullptr ? URL::fromString(effective) : std::nullopt;
            // An effective URL that is still http or https means the scheme was allowed, so the
            // reply itself was not HTTP.
            if (fetched && fetched->isHTTPOrHTTPSURL()) {
                return urlError(URLErrorCode::BadServerResponse, urlText);
            }
        }
        return urlErrorForCurlCode(result, curl_easy_strerror(result), urlText);
    }

    // Ends every transfer that received nothing for the time-out; gives the earliest deadline left.
    Clock::time_point expireStalledTransfers() {
        // Stalled handles are collected first and detached afterwards, because detach erases from
        // the map being walked. Example: time-out 30 s, last progress at 10 s: at 41 s the
        // transfer is stalled; at 25 s its deadline is 40 s, but nextDeadline stays at 26 s.
        const auto now = Clock::now();
        auto nextDeadline = now + std::chrono::seconds(1);
        std::vector<CURL*> stalled;
        for (const auto& [easy, transfer] : active_) {
            const auto deadline = transfer->lastProgress + timeout_;
            if (deadline <= now) {
                stalled.push_back(easy);
            } else {
                nextDeadline = std::min(nextDeadline, deadline);
            }
        }
        for (CURL* easy : stalled) {
            std::unique_ptr<Transfer> transfer = detach(easy);
            NSError error = urlError(URLErrorCode::TimedOut, transfer->url.absoluteString());
            fail(std::move(transfer), std::move(error));
        }
        return nextDeadline;
    }

    // Ends a transfer with an error: its partial file goes at once, then the completion is posted.
    void fail(std::unique_ptr<Transfer> transfer, NSError error) {
        // The file is closed and removed before the completion is posted, and deliver gets an
        // empty path, so the guard has nothing left to remove.
        if (transfer->fd >= 0) {
            ::close(transfer->fd);
            transfer->fd = -1;
        }
        if (!transfer->temporaryFile.empty()) {
            ::unlink(transfer->temporaryFile.c_str());
        }
        deliver(callbackQueue_, std::move(transfer->completion), std::nullopt, std::nullopt, std::move(error), {});
    }

    const std::chrono::milliseconds timeout_;
    const dispatch::TaskRunnerRef callbackQueue_;
    CURLM* multi_ = nullptr;
    std::thread thread_;

    // Guards stopping_ and incoming_, the only state add and the destructor share with the worker
    // thread.
    std::mutex mutex_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Transfer>> incoming_;

    // Owned by the worker thread only.
    std::map<CURL*, std::unique_ptr<Transfer>> active_;
};

namespace {

// Holds the shared session; its mutex serialises sharedSession and setSharedSession.
struct SharedSessionSlot {
    std::mutex mutex;
    std::shared_ptr<URLSession> session;
};

// The slot is taken from the current device context, not from a process-wide global.
SharedSessionSlot& sharedSessionSlot() {
    return *device::DeviceContext::current().part<SharedSessionSlot>(device::DevicePart::sharedURLSession);
}

// Order: the configured folder, then "tmp" under the device home, then the system temporary
// folder. If that last lookup fails the path is empty, and resume then answers "cannot create
// file".
std::filesystem::path defaultTemporaryDirectory(const URLSessionConfiguration& configuration) {
    if (!configuration.temporaryDirectory.empty()) {
        return configuration.temporaryDirectory;
    }
    const std::filesystem::path home = deviceHome();
    if (home.empty()) {
        std::error_code ec;
        return std::filesystem::temp_directory_path(ec);
    }
    const std::filesystem::path tmp = home / "tmp";
    ::mkdir(tmp.c_str(), 0700);
    // mkdir's result is ignored; an existing folder is used as it is.
    return tmp;
}

}  // namespace

// The worker is built from the members configuration_ and callbackQueue_, because the parameters
// have already been moved from.
URLSession::URLSession(URLSessionConfiguration configuration, dispatch::TaskRunnerRef callbackQueue)
    : configuration_(std::move(configuration)),
      callbackQueue_(std::move(callbackQueue)),
      worker_(std::make_unique<Worker>(configuration_.timeoutIntervalForRequest, callbackQueue_)) {
    assert(callbackQueue_ && "a URL session needs a callback queue");
}

// Defined here, where Worker is complete; destroying worker_ cancels every transfer and joins its
// thread.
URLSession::~URLSession() = default;

// Sessions are always owned by a shared_ptr, which downloadTaskWithURL needs for shared_from_this.
std::shared_ptr<URLSession> URLSession::sessionWithConfiguration(URLSessionConfiguration configuration,
                                                                 dispatch::TaskRunnerRef callbackQueue) {
    return std::shared_ptr<URLSession>(new URLSession(std::move(configuration), std::move(callbackQueue)));
}

// With assertions off, an empty slot gives a null pointer.
std::shared_ptr<URLSession> URLSession::sharedSession() {
    SharedSessionSlot& slot = sharedSessionSlot();
    std::lock_guard lock(slot.mutex);
    assert(slot.session && "install the shared URL session at program start");
    return slot.session;
}

void URLSession::setSharedSession(std::shared_ptr<URLSession> session) {
    SharedSessionSlot& slot = sharedSessionSlot();
    std::shared_ptr<URLSession> previous;
    {
        std::lock_guard lock(slot.mutex);
        previous = std::exchange(slot.session, std::move(session));
    }
    // `previous` may be the last owner: its worker stops here, outside the lock.
}

// The task holds the session, keeping its worker alive as long as the task exists. The temporary
// folder is resolved when the task is made, not when it resumes.
std::shared_ptr<URLSessionDownloadTask> URLSession::downloadTaskWithURL(const URL& url, DownloadCompletion completion) {
    return std::shared_ptr<URLSessionDownloadTask>(new URLSessionDownloadTask(
        shared_from_this(), url, defaultTemporaryDirectory(configuration_), std::move(completion)));
}

std::shared_ptr<URLSessionDownloadTask> URLSession::downloadTaskWithURL(const URL& url, const URL& temporaryDirectory,
                                                                        DownloadCompletion completion) {
    // A folder that is no file URL gives an empty path: the task then fails as "cannot create file".
    std::filesystem::path folder = temporaryDirectory.isFileURL() ? std::filesystem::path(temporaryDirectory.path())
                                                                  : std::filesystem::path();
    return std::shared_ptr<URLSessionDownloadTask>(
        new URLSessionDownloadTask(shared_from_this(), url, std::move(folder), std::move(completion)));
}

URLSessionDownloadTask::URLSessionDownloadTask(std::shared_ptr<URLSession> session, URL url,
                                               std::filesystem::path temporaryDirectory, DownloadCompletion completion)
    : session_(std::move(session)),
      url_(std::move(url)),
      temporaryDirectory_(std::move(temporaryDirectory)),
      completion_(std::move(completion)) {}

// Only the first call acts; the completion is moved out, so it can be delivered at most once.
void URLSessionDownloadTask::resume() {
    if (resumed_) {
        return;
    }
    resumed_ = true;
    const auto& queue = session_->callbackQueue();
    if (url_.isHTTPOrHTTPSURL()) {
        // An empty folder fails here, without ever reaching the worker thread.
        if (temporaryDirectory_.empty()) {
            deliver(queue, std::move(completion_), std::nullopt, std::nullopt,
                    urlError(URLErrorCode::CannotCreateFile, url_.absoluteString()), {});
            return;
        }
        auto transfer = std::make_unique<Transfer>(url_);
        transfer->temporaryDirectory = temporaryDirectory_;
        transfer->completion = std::move(completion_);
        // From here the worker owns the transfer and its completion; the task keeps only its URL
        // and folder.
        session_->worker_->add(std::move(transfer));
        return;
    }
    if (url_.hasScheme("file") || url_.hasScheme("data") || url_.hasScheme("ftp")) {
        // The platform loads these without HTTP; this session reads nothing from them and answers
        // with a response that is not an HTTP response.
        deliver(queue, std::move(completion_), std::nullopt, URLResponse{url_, std::nullopt}, std::nullopt, {});
        return;
    }
    // Every other scheme, or a relative URL, ends at once with "unsupported URL".
    deliver(queue, std::move(completion_), std::nullopt, std::nullopt,
            urlError(URLErrorCode::UnsupportedURL, url_.absoluteString()), {});
}

}  // namespace foundation
