/*
 * Runs URLSession downloads against a loopback HTTP server, a server that sends fixed non-HTTP
 * bytes, and a port with no listener. The fixture counts each started download under a mutex, and
 * each completion adds one record. A record notes whether the completion ran on the callback queue
 * and reads the temporary file's bytes there and then. waitForAll blocks until completions catch
 * up with starts, then drains the serial queue, so the task that delivered the last completion has
 * ended. Only then do tests count what is left in the temporary folder.
 */
#include "platform/foundation/network/url_session.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <random>
#include <set>

#include "platform/device/device_context.hpp"
#include "platform/foundation/files/file_manager.hpp"
#include "tests/support/file_bytes.hpp"
#include "tests/support/http_test_handlers.hpp"
#include "tests/support/loopback_http_server.hpp"
#include "tests/support/raw_reply_server.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/serial_test_queue.hpp"

namespace foundation {
namespace {

using tarn::testing::ArrivalGate;
using tarn::testing::LoopbackHTTPServer;
using tarn::testing::randomBytes;
using tarn::testing::RawReplyServer;
using tarn::testing::readFile;
using tarn::testing::SerialTestQueue;
using tarn::testing::TempDir;

// Bounds every wait, so a download that never completes fails the test instead of hanging it.
constexpr auto kWaitLimit = std::chrono::seconds(20);

// Counts entries directly in `folder`, without recursion. Tests use it to see which temporary or
// moved files remain.
std::size_t itemsIn(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// What one completion saw, taken while it ran on the callback queue.
struct Completed {
    std::optional<URL> location;
    std::optional<URLResponse> response;
    std::optional<NSError> error;
    // Set from the queue's runsTasksOnCurrentThread while the completion runs.
    bool onCallbackQueue = false;
    std::optional<std::string> bodyAtCompletion;  // the temporary file's bytes, read inside the completion
};

class URLSessionTest : public testing::Test {
protected:
    // The loopback server is running before each test registers its routes and builds URLs from
    // it.
    void SetUp() override { server_.start(); }

    // Every session delivers completions on the one serial queue, which waitForAll later drains.
    // The default 60 s timeout is shortened only by the stall test.
    std::shared_ptr<URLSession> session(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        URLSessionConfiguration configuration;
        configuration.timeoutIntervalForRequest = timeout;
        return URLSession::sessionWithConfiguration(configuration, queue_);
    }

    // Starts a download whose completion records what it saw; `whileCompleting` runs inside it.
    void download(URLSession& s, const std::string& text,
                  std::function<void(const Completed&)> whileCompleting = nullptr) {
        const auto url = URL::fromString(text);
        // ASSERT returns from download before started_ is raised, so an unparsable text never
        // leaves waitForAll waiting for a completion.
        ASSERT_TRUE(url) << text;
        {
            std::lock_guard lock(mutex_);
            // The start is counted before the task exists, so its completion can never be counted
            // first.
            ++started_;
        }
        // The temporary folder is given as a directory URL. The session's temporary file is
        // expected to appear directly inside it.
        auto task = s.downloadTaskWithURL(
            *url, URL::fileURLWithPath(temporaryFolder_.path(), URL::IsDirectory::Yes),
            [this, whileCompleting = std::move(whileCompleting)](std::optional<URL> location,
                                                                 std::optional<URLResponse> response,
                                                                 std::optional<NSError> error) {
                Completed c{std::move(location), std::move(response), std::move(error),
                            queue_->runsTasksOnCurrentThread(), std::nullopt};
                if (c.location) {
                    // Once this completion returns, the unmoved file is expected to go. Reading
                    // here is how tests compare the stored bytes.
                    c.bodyAtCompletion = readFile(c.location->path());
                }
                if (whileCompleting) {
                    // Runs before mutex_ is taken, so callbacks such as moving the file do not
                    // hold the lock.
                    whileCompleting(c);
                }
                std::lock_guard lock(mutex_);
                completed_.push_back(std::move(c));
                changed_.notify_all();
            });
        task->resume();
    }

    // Waits for every started download's completion, then for the callback queue to finish the
    // task that delivered the last one (the temporary file goes when that task ends).
    std::vector<Completed> waitForAll() {
        std::unique_lock lock(mutex_);
        // EXPECT, not ASSERT, because the function returns a value. On timeout it returns whatever
        // completions arrived.
        EXPECT_TRUE(changed_.wait_for(lock, kWaitLimit, [this] { return completed_.size() >= started_; }))
            << "downloads did not complete in time";
        auto result = completed_;
        // The lock is released before draining. A completion still on the queue needs mutex_, and
        // draining while holding it would wait on that completion forever.
        lock.unlock();
        drainQueue();
        return result;
    }

    Completed waitForOne() {
        auto all = waitForAll();
        EXPECT_EQ(all.size(), 1u);
        // With no completion, an empty record makes the caller's ASSERTs fail instead of reading
        // front() of an empty vector.
        return all.empty() ? Completed{} : all.front();
    }

    void drainQueue() { EXPECT_TRUE(queue_->drain(kWaitLimit)); }

    TempDir temporaryFolder_;
    LoopbackHTTPServer server_;
    std::shared_ptr<SerialTestQueue> queue_ = std::make_shared<SerialTestQueue>();

    std::mutex mutex_;
    std::condition_variable changed_;
    // Compared with completed_.size() under mutex_. The two are reset together when a test reuses
    // the fixture for a second download.
    std::size_t started_ = 0;
    std::vector<Completed> completed_;
};

TEST_F(URLSessionTest, StoresTheBodyByteForByteAndRemovesTheUnmovedFile) {
    // 3,145,745 random bytes. Any corrupted, lost or reordered byte makes the stored body differ.
    const std::string body = randomBytes(3 * 1024 * 1024 + 17);
    server_.server().Get("/cover.jpg", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "image/jpeg");
    });
    auto s = session();
    download(*s, server_.url("/cover.jpg"));
    const Completed c = waitForOne();
    EXPECT_TRUE(c.onCallbackQueue);
    EXPECT_FALSE(c.error);
    ASSERT_TRUE(c.response && c.response->http);
    EXPECT_EQ(c.response->http->statusCode, 200);
    ASSERT_TRUE(c.location);
    EXPECT_TRUE(c.location->isFileURL());
    EXPECT_EQ(std::filesystem::path(c.location->path()).parent_path(), temporaryFolder_.path());
    // EXPECT_TRUE with == avoids printing two 3 MiB strings on a mismatch.
    EXPECT_TRUE(c.bodyAtCompletion == body) << "stored body differs from the one sent";
    EXPECT_EQ(itemsIn(temporaryFolder_.path()), 0u) << "the unmoved temporary file is removed";
}

TEST_F(URLSessionTest, AFileMovedWithinTheCompletionStays) {
    server_.server().Get("/c.jpg", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("cover", "image/jpeg");
    });
    const auto destination = URL::fileURLWithPath(temporaryFolder_.path() / "c.jpg");
    std::optional<NSError> moveError;
    auto s = session();
    download(*s, server_.url("/c.jpg"), [&](const Completed& c) {
        // Moving inside the completion is the only way to keep the file. The folder then holds
        // just the moved c.jpg.
        moveError = FileManager::defaultManager().moveItemAtURL(*c.location, destination);
    });
    waitForOne();
    EXPECT_FALSE(moveError);
    EXPECT_EQ(readFile(destination.path()), "cover");
    EXPECT_EQ(itemsIn(temporaryFolder_.path()), 1u);
}

// Non-2xx statuses reach the completion as a response, not as an error.
class StatusPassThrough : public URLSessionTest, public testing::WithParamInterface<int> {};

TEST_P(StatusPassThrough, DeliversTheStatusWithoutError) {
    const int status = GetParam();
    server_.server().Get("/c.jpg", [status](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        // A 304 response carries no body in HTTP, so none is set.
        if (status != 304) {
            res.set_content("error page", "text/html");
        }
    });
    auto s = session();
    download(*s, server_.url("/c.jpg"));
    const Completed c = waitForOne();
    EXPECT_FALSE(c.error);
    ASSERT_TRUE(c.response && c.response->http);
    EXPECT_EQ(c.response->http->statusCode, status);
    // Even with an error page as body, the temporary file is gone after the completion.
    EXPECT_EQ(itemsIn(temporaryFolder_.path()), 0u);
}

INSTANTIATE_TEST_SUITE_P(Statuses, StatusPassThrough, testing::Values(404, 304, 503));

TEST_F(URLSessionTest, AConnectionDroppedInTheBodyIsAnErrorAndLeavesNoFile) {
    server_.server().Get("/c.jpg", [](const httplib::Request&, httplib::Response& res) {
        tarn::testing::respondWithBodyCutShort(res);
    });
    auto s = session();
    download(*s, server_.url("/c.jpg"));
    const Completed c = waitForOne();
    ASSERT_TRUE(c.error);
    // A broken transfer is reported in the URL error domain, and no file location is given.
    EXPECT_EQ(c.error->domain, NSURLErrorDomain);
    EXPECT_EQ(c.error->localizedDescription(), "The network connection was lost.");
    EXPECT_FALSE(c.location);
    EXPECT_EQ(itemsIn(temporaryFolder_.path()), 0u);
}

TEST_F(URLSessionTest, FollowsARedirectToHTTP) {
    server_.server().Get("/old.jpg", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(server_.url("/new.jpg"), 302);
    });
    server_.server().Get("/new.jpg", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("moved cover", "image/jpeg");
    });
    auto s = session();
    download(*s, server_.url("/old.jpg"));
    const Completed c = waitForOne();
    EXPECT_FALSE(c.error);
    ASSERT_TRUE(c.response && c.response->http);
    EXPECT_EQ(c.response->http->statusCode, 200);
    // The response carries the final URL after the redirect, not the requested one.
    EXPECT_EQ(c.response->url.absoluteString(), server_.url("/new.jpg"));
    EXPECT_EQ(c.bodyAtCompletion, "moved cover");
}

TEST_F(URLSessionTest, RefusesARedirectToAFileURLAndReadsNothing) {
    const auto secret = temporaryFolder_.path() / "secret";
    std::ofstream(secret) << "not for the network";
    server_.server().Get("/c.jpg", [&](const httplib::Request&, httplib::Response& res) {
        // The file exists so that a session reading it would be noticed. The count of 1 shows it
        // alone is left, and nothing was stored from it.
        res.set_redirect(URL::fileURLWithPath(secret).absoluteString(), 302);
    });
    auto s = session();
    download(*s, server_.url("/c.jpg"));
    const Completed c = waitForOne();
    ASSERT_TRUE(c.error);
    EXPECT_EQ(c.error->localizedDescription(), "unsupported URL");
    EXPECT_FALSE(c.location);
    EXPECT_EQ(itemsIn(temporaryFolder_.path()), 1u) << "only the secret file is there";
}

TEST_F(URLSessionTest, StopsAfterTenRedirects) {
    // Hop n redirects to n+1 until 20. From /hop/10 that is hops 11 to 20, ten redirects. From
    // /hop/9 it is eleven. Completion order is not fixed, so the loop counts outcomes.
    server_.server().Get(R"(/hop/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
        const int hop = std::stoi(req.matches[1]);
        if (hop >= 20) {
            res.set_content("end", "text/plain");
        } else {
            res.set_redirect(server_.url("/hop/" + std::to_string(hop + 1)), 302);
        }
    });
    auto s = session();
    download(*s, server_.url("/hop/10"));  // ten redirects: still followed
    download(*s, server_.url("/hop/9"));   // eleven: too many
    auto all = waitForAll();
    ASSERT_EQ(all.size(), 2u);
    int succeeded = 0;
    int tooMany = 0;
    for (const auto& c : all) {
        if (!c.error && c.bodyAtCompletion == "end") {
            ++succeeded;
        } else if (c.error && c.error->localizedDescription() == "too many HTTP redirects") {
            ++tooMany;
        }
    }
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(tooMany, 1);
}

TEST_F(URLSessionTest, TimesOutATransferThatStopsMakingProgress) {
    server_.server().Get("/stall.jpg", [&](const httplib::Request&, httplib::Response& res) {
        // The first call writes 7 bytes, then the next blocks until released. The 300 ms timeout
        // must fire while no further bytes arrive.
        res.set_content_provider(1024 * 1024, "image/jpeg", [&](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset > 0) {
                server_.waitUntilReleased();
                return false;
            }
            sink.write("partial", 7);
            return true;
        });
    });
    server_.server().Get("/silent.jpg", [&](const httplib::Request&, httplib::Response& res) {
        // Sends no headers at all until released, covering a request that never gets a response.
        server_.waitUntilReleased();
        res.set_content("late", "text/plain");
    });
    auto s = session(std::chrono::milliseconds(300));
    const auto started = std::chrono::steady_clock::now();
    download(*s, server_.url("/stall.jpg"));
    download(*s, server_.url("/silent.jpg"));
    auto all = waitForAll();
    const auto elapsed = std::chrono::steady_clock::now() - started;
    for (const auto& c : all) {
        ASSERT_TRUE(c.error);
        EXPECT_EQ(c.error->localizedDescription(), "The request timed out.");
        EXPECT_FALSE(c.location);
    }
    // Both finished well before 10 s, so the timeout fired rather than the server being released.
    EXPECT_LT(elapsed, std::chrono::seconds(10));
    EXPECT_EQ(itemsIn(temporaryFolder_.path()), 0u);
}

TEST_F(URLSessionTest, DescribesARefusedConnection) {
    // A port that was free a moment ago and has no listener now.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 from the zeroed struct lets the kernel pick a free port. getsockname reads which one,
    // and closing the socket leaves nothing listening there.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    auto s = session();
    download(*s, "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/c.jpg");
    const Completed c = waitForOne();
    ASSERT_TRUE(c.error);
    EXPECT_EQ(c.error->localizedDescription(), "Could not connect to the server.");
    // -1004 is the code the session must give with this description.
    EXPECT_EQ(c.error->code, -1004);
}

TEST_F(URLSessionTest, AFileURLGivesAResponseThatIsNotHTTPAndIsNotRead) {
    auto s = session();
    // A file URL yields a response without HTTP fields. The file is not copied into the folder,
    // since no location is given.
    download(*s, URL::fileURLWithPath("/etc/hostname").absoluteString());
    const Completed c = waitForOne();
    EXPECT_TRUE(c.onCallbackQueue);
    EXPECT_FALSE(c.error);
    EXPECT_FALSE(c.location);
    ASSERT_TRUE(c.response);
    EXPECT_FALSE(c.response->http);
}

TEST_F(URLSessionTest, ARelativeURLIsUnsupported) {
    auto s = session();
    // Text with no scheme parses as a URL but cannot be fetched, so the error comes with no
    // response.
    download(*s, "cover.jpg");
    const Completed c = waitForOne();
    ASSERT_TRUE(c.error);
    EXPECT_EQ(c.error->localizedDescription(), "unsupported URL");
    EXPECT_FALSE(c.response);
}

// Every scheme but http and https: file, data and ftp are the platform's to load without HTTP, so they
// give a response that is not HTTP; the rest cannot be fetched at all.
struct SchemeCase {
    const char* name;
    std::string url;
    bool fetchable;  // by the platform, without HTTP
};

class SchemesNotFetched : public URLSessionTest, public testing::WithParamInterface<SchemeCase> {};

TEST_P(SchemesNotFetched, AreNeitherReadNorSentToTheNetwork) {
    auto s = session();
    download(*s, GetParam().url);
    const Completed c = waitForOne();
    EXPECT_TRUE(c.onCallbackQueue);
    EXPECT_FALSE(c.location);
    if (GetParam().fetchable) {
        EXPECT_FALSE(c.error);
        ASSERT_TRUE(c.response);
        EXPECT_FALSE(c.response->http);
    } else {
        ASSERT_TRUE(c.error);
        EXPECT_EQ(c.error->code, -1002);
        EXPECT_EQ(c.error->localizedDescription(), "unsupported URL");
        // The error keeps the requested text exactly as given.
        EXPECT_EQ(c.error->failingURLString, GetParam().url);
        EXPECT_FALSE(c.response);
    }
    EXPECT_EQ(itemsIn(temporaryFolder_.path()), 0u);
}

INSTANTIATE_TEST_SUITE_P(URLs, SchemesNotFetched,
                         testing::Values(SchemeCase{"file", "file:///etc/hostname", true},
                                         SchemeCase{"data", "data:image/jpeg;base64,AAAA", true},
                                         SchemeCase{"ftp", "ftp://127.0.0.1/c.jpg", true},
                                         SchemeCase{"gopher", "gopher://127.0.0.1/c.jpg", false},
                                         SchemeCase{"javascript", "javascript:alert(1)", false},
                                         SchemeCase{"mailto", "mailto:covers@example.com", false}),
                         [](const auto& p) { return std::string(p.param.name); });

// A server that answers an http URL with bytes that are not HTTP: the URL was fine, the server was not.
struct NotHTTPReply {
    const char* name;
    std::string bytes;
};

class ReplyThatIsNotHTTP : public URLSessionTest, public testing::WithParamInterface<NotHTTPReply> {};

// The error comes with no response at all. One connection shows the session did not retry.
TEST_P(ReplyThatIsNotHTTP, IsABadServerResponseAndLeavesNoFile) {
    RawReplyServer raw(GetParam().bytes);
    auto s = session();
    download(*s, raw.url("/c.jpg"));
    const Completed c = waitForOne();
    ASSERT_TRUE(c.error);
    EXPECT_EQ(c.error->code, -1011);
    EXPECT_EQ(c.error->localizedDescription(), "bad server response");
    EXPECT_FALSE(c.response);
    EXPECT_FALSE(c.location);
    EXPECT_EQ(raw.connections(), 1);
    EXPECT_EQ(itemsIn(temporaryFolder_.path()), 0u);
}

// The binary case is eight fixed bytes followed by 4,000 random ones, so no HTTP status line can
// be found.
INSTANTIATE_TEST_SUITE_P(Replies, ReplyThatIsNotHTTP,
                         testing::Values(NotHTTPReply{"another_protocols_banner", "SSH-2.0-OpenSSH_9.6\r\n"},
                                         NotHTTPReply{"plain_text", "hello, this is not a web server\n"},
                                         NotHTTPReply{"binary",
                                                      std::string("\x16\x03\x01\x00\x2a\x00\xff\x80", 8) +
                                                          randomBytes(4000, 3)}),
                         [](const auto& p) { return std::string(p.param.name); });

// Where the redirect leads decides: to a server that is not HTTP, a bad server response; to a scheme
// the session does not fetch, an unsupported URL.
TEST_F(URLSessionTest, ARedirectIsJudgedByWhereItLeads) {
    // One banner line, the same bytes as another_protocols_banner.
    RawReplyServer raw("SSH-2.0-OpenSSH_9.6\r\n");
    server_.server().Get("/to-raw.jpg", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(raw.url("/c.jpg"), 302);
    });
    server_.server().Get("/to-gopher.jpg", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("gopher://127.0.0.1/c.jpg", 302);
    });
    auto s = session();
    download(*s, server_.url("/to-raw.jpg"));
    const Completed toRaw = waitForOne();
    ASSERT_TRUE(toRaw.error);
    EXPECT_EQ(toRaw.error->localizedDescription(), "bad server response");
    EXPECT_EQ(raw.connections(), 1);

    // The first download has completed and its queue task drained, so no completion is left to
    // touch these counters. Resetting them lets waitForOne expect exactly one again.
    completed_.clear();
    started_ = 0;
    download(*s, server_.url("/to-gopher.jpg"));
    const Completed toGopher = waitForOne();
    ASSERT_TRUE(toGopher.error);
    EXPECT_EQ(toGopher.error->localizedDescription(), "unsupported URL");
    EXPECT_EQ(itemsIn(temporaryFolder_.path()), 0u);
}

TEST_F(URLSessionTest, RunsDownloadsConcurrentlyEachCompletingOnce) {
    // Every request waits until all of them have arrived: only concurrent transfers get through.
    constexpr int kCount = 12;
    // Each handler blocks until all 12 requests have arrived. Downloads sent one after another
    // would never get past the gate.
    ArrivalGate gate(kCount);
    // Sized above kCount, so the server's own worker limit cannot keep the requests from being
    // handled together.
    LoopbackHTTPServer wide(kCount + 2);
    wide.server().Get(R"(/c(\d+)\.jpg)", [&](const httplib::Request& req, httplib::Response& res) {
        gate.arriveAndWait();
        res.set_content("cover " + std::string(req.matches[1]), "image/jpeg");
    });
    wide.start();
    auto s = session();
    for (int i = 0; i < kCount; ++i) {
        download(*s, wide.url("/c" + std::to_string(i) + ".jpg"));
    }
    auto all = waitForAll();
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kCount));
    std::set<std::string> bodies;
    for (const auto& c : all) {
        EXPECT_FALSE(c.error) << c.error->localizedDescription();
        bodies.insert(c.bodyAtCompletion.value_or(""));
    }
    // Twelve distinct bodies among twelve completions means each download completed once, with its
    // own file.
    EXPECT_EQ(bodies.size(), static_cast<std::size_t>(kCount));
}

TEST_F(URLSessionTest, ASessionGoingAwayCancelsTransfersInFlightOnce) {
    server_.server().Get("/silent.jpg", [&](const httplib::Request&, httplib::Response& res) {
        server_.waitUntilReleased();
        res.set_content("late", "text/plain");
    });
    {
        auto s = session();
        // The session is released at the end of this block while the request is still blocked on
        // the server.
        download(*s, server_.url("/silent.jpg"));
    }
    const Completed c = waitForOne();
    ASSERT_TRUE(c.error);
    // -999 marks the cancellation. waitForOne's count of one shows it completed exactly once.
    EXPECT_EQ(c.error->code, -999);
    EXPECT_EQ(itemsIn(temporaryFolder_.path()), 0u);
}

TEST_F(URLSessionTest, TheSharedSessionIsTheInstalledOne) {
    // The device context stays in scope while the shared session is installed and read back.
    device::ScopedDeviceContext device;
    auto s = session();
    URLSession::setSharedSession(s);
    EXPECT_EQ(URLSession::sharedSession(), s);
}

}  // namespace
}  // namespace foundation
