// The cover cache against a real HTTP server on 127.0.0.1, a real URL session and a real container.
#include "liveactivity/module/cover_image_cache.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>

#include "liveactivity/model/result_documents.hpp"
#include "liveactivity/module/activity_support.hpp"
#include "platform/device/device_context.hpp"
#include "platform/foundation/files/device_profile.hpp"
#include "platform/foundation/network/url.hpp"
#include "platform/foundation/network/url_session.hpp"
#include "tests/support/cover_cache_device.hpp"
#include "tests/support/file_bytes.hpp"
#include "tests/support/http_test_handlers.hpp"
#include "tests/support/loopback_http_server.hpp"
#include "tests/support/raw_reply_server.hpp"
#include "tests/support/serial_test_queue.hpp"

namespace tarn::testing {
namespace {

using tarn::ImageDeployResponse;

// Bounds both the wait for answers and the queue drain, so a call that never settles fails the
// test after this long instead of blocking it.
constexpr auto kWaitLimit = std::chrono::seconds(20);

// Every item below `folder`, relative to it, folders included.
std::set<std::string> itemsBelow(const std::filesystem::path& folder) {
    // A set keeps the relative paths sorted and unique, so comparisons with expected sets do not
    // depend on the order the directory iterator yields entries.
    std::set<std::string> items;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        items.insert(std::filesystem::relative(entry.path(), folder).string());
    }
    return items;
}

// What the container holds when no cover is stored: its empty temporary-items folder.
const std::set<std::string> kNothingStored{foundation::kTemporaryItemsFolderName};

// Expected answers are built with the same encoder the cache uses, so tests compare whole encoded
// documents, key order included.
std::string resolvedText(const ImageDeployResponse& response) { return tarn::encodeResponse(response); }

// A failure document has no path and no name. The message may be nullopt, as it is for the schemes
// the session answers without an error.
ImageDeployResponse failure(std::optional<std::string> message) {
    return {std::nullopt, std::nullopt, tarn::StatusCode::failure, std::move(message)};
}

// One call's answer, as the runtime would settle its promise.
struct Answer {
    runtime::Settlement settlement;
    bool onCallbackQueue = false;
};

class CoverImageCacheTest : public ::testing::Test {
protected:
    // Each test starts from a container that already holds its temporary-items folder, so
    // kNothingStored describes a container with no cover in it.
    void SetUp() override {
        // A container the app has downloaded into before: with its temporary-items folder.
        const auto& fileManager = foundation::FileManager::defaultManager();
        const auto container =
            fileManager.containerURLForSecurityApplicationGroupIdentifier(tarn::appGroupIdentifier());
        ASSERT_TRUE(container);
        ASSERT_TRUE(fileManager.temporaryItemsDirectoryInDirectory(*container));
        // Counts every request, whichever handler answers it.
        server_.server().set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            // Returning Unhandled lets routing go on to the real handlers, so this handler only
            // counts requests.
            ++requests_;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        server_.server().Get("/covers/cover.jpg", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(body_, "image/jpeg");
        });
        server_.start();
        foundation::URLSessionConfiguration configuration;
        // The request timeout is half of kWaitLimit, so a stalled request settles with the
        // session's error before waitForAnswers gives up.
        configuration.timeoutIntervalForRequest = std::chrono::seconds(10);
        // Completions run on queue_. onCallbackQueue and drainCallbackQueue both depend on this.
        foundation::URLSession::setSharedSession(foundation::URLSession::sessionWithConfiguration(configuration, queue_));
    }
    // Clears the shared session set in SetUp, so no later test gets a session bound to this test's
    // queue and server.
    void TearDown() override { foundation::URLSession::setSharedSession(nullptr); }

    // Starts one call; its answer is collected by `waitForAnswers`.
    void start(const std::string& urlString) {
        {
            std::lock_guard lock(mutex_);
            ++started_;
        }
        // The settle callback runs on whichever thread settles the call. It records the answer
        // under the mutex and wakes any waiter.
        auto blocks = runtime::PromiseBlocks::make("CoverCache.downloadImage", [this](runtime::Settlement s) {
            std::lock_guard lock(mutex_);
            answers_.push_back({std::move(s), queue_->runsTasksOnCurrentThread()});
            changed_.notify_all();
        });
        // downloadImage may settle before it returns (early outcomes and cache hits) or later from
        // queue_. The count was raised first, so both cases are matched by waitForAnswers.
        tarn::downloadImage(urlString, tarn::ResolveFunction(std::move(blocks.resolve)),
                            tarn::RejectFunction(std::move(blocks.reject)));
    }

    std::vector<Answer> waitForAnswers() {
        std::unique_lock lock(mutex_);
        // The predicate also covers answers that arrived before the wait began, and spurious
        // wakeups.
        EXPECT_TRUE(changed_.wait_for(lock, kWaitLimit, [this] { return answers_.size() >= started_; }))
            << "no answer in time";
        // Taking the answers and zeroing started_ makes each wait see only the calls started since
        // the previous wait.
        auto all = std::exchange(answers_, {});
        started_ = 0;
        // A queued task that settles a call takes mutex_, so draining while holding it could block
        // both threads.
        lock.unlock();
        drainCallbackQueue();
        return all;
    }

    // The answer of one call, which must resolve.
    std::string resolved(const std::string& urlString) {
        start(urlString);
        const auto all = waitForAnswers();
        // Anything other than exactly one resolved string fails the test. Returning empty text
        // then makes the caller's comparison fail as well.
        if (all.size() != 1 || !all[0].settlement.resolved || !all[0].settlement.value.isString()) {
            ADD_FAILURE() << "expected one resolved text for " << urlString;
            return {};
        }
        return all[0].settlement.value.asString();
    }

    // True when the call answered before it returned (on the caller's queue).
    bool answersAtOnce(const std::string& urlString) {
        // Reads answers_ right after start returns, without waiting. The answer is still collected
        // by the following waitForAnswers call.
        start(urlString);
        std::lock_guard lock(mutex_);
        return !answers_.empty();
    }

    // The completion's task ends (and the session removes an unmoved temporary file) after it
    // answered: wait for that too before looking at the container.
    void drainCallbackQueue() { EXPECT_TRUE(queue_->drain(kWaitLimit)); }

    std::string url(const std::string& path) const { return server_.url(path); }
    std::filesystem::path stored(const std::string& name) const { return device_.container() / name; }
    // The expected document for a stored file: its full path in the container, its name, the given
    // status and no message.
    ImageDeployResponse withFile(std::int64_t status, const std::string& name) const {
        return {stored(name).string(), name, status, std::nullopt};
    }

    device::ScopedDeviceContext context_;
    CoverCacheDevice device_;
    // A body larger than 2 MiB, so the stored file is compared against many bytes rather than a
    // short text.
    std::string body_ = randomBytes(2 * 1024 * 1024 + 3, 7);
    // Atomic because the pre-routing handler raises it on the server's threads while the test
    // thread reads it.
    std::atomic<int> requests_{0};
    LoopbackHTTPServer server_;
    std::shared_ptr<SerialTestQueue> queue_ = std::make_shared<SerialTestQueue>();

    // Guards started_ and answers_; changed_ is signalled after each answer is recorded.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t started_ = 0;
    std::vector<Answer> answers_;
};

TEST_F(CoverImageCacheTest, StoresTheBodyAsSentThenAnswersFromTheCacheForAnyURLEndingInTheName) {
    start(url("/covers/cover.jpg"));
    auto first = waitForAnswers();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0].onCallbackQueue) << "a download answers from the session's callback queue";
    ASSERT_TRUE(first[0].settlement.value.isString());
    EXPECT_EQ(first[0].settlement.value.asString(), resolvedText(withFile(200, "cover.jpg")));
    EXPECT_TRUE(readFile(stored("cover.jpg")) == body_) << "the stored file differs from the body sent";
    // Only the temporary-items folder and the cover remain, so the download left no temporary file
    // behind.
    EXPECT_EQ(itemsBelow(device_.container()), (std::set<std::string>{foundation::kTemporaryItemsFolderName, "cover.jpg"}));

    // Scheme, host and query play no part: each of these is the same cached file, fetched no more.
    const int requestsSoFar = requests_.load();
    // The four variants are: the same URL, another host with another folder and a query, a
    // different scheme and host with a fragment, and the bare name. All end in cover.jpg, so each
    // is a cache hit.
    for (const std::string& again :
         {url("/covers/cover.jpg"), "http://localhost:" + std::to_string(server_.port()) + "/other/cover.jpg?size=large",
          std::string("https://covers.example/cover.jpg#top"), std::string("cover.jpg")}) {
        EXPECT_TRUE(answersAtOnce(again)) << again;
        const auto all = waitForAnswers();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].settlement.value.asString(), resolvedText(withFile(304, "cover.jpg"))) << again;
    }
    // An unchanged request count proves none of the four variants reached the server.
    EXPECT_EQ(requests_.load(), requestsSoFar);
}

TEST_F(CoverImageCacheTest, EarlyOutcomesAnswerBeforeTheCallReturns) {
    struct Case {
        std::string urlString;
        ImageDeployResponse expected;
    };
    // The failing texts are an empty string, a space, raw UTF-8 bytes, and a percent sign not
    // followed by two hex digits. The message repeats each text exactly.
    const std::vector<Case> cases{
        {"", failure("Cannot create URL from the urlString: .")},
        {"http://127.0.0.1/a cover.jpg", failure("Cannot create URL from the urlString: http://127.0.0.1/a cover.jpg.")},
        {"http://127.0.0.1/caf\xc3\xa9.jpg", failure("Cannot create URL from the urlString: http://127.0.0.1/caf\xc3\xa9.jpg.")},
        {"http://127.0.0.1/100%.jpg", failure("Cannot create URL from the urlString: http://127.0.0.1/100%.jpg.")},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(answersAtOnce(c.urlString)) << c.urlString;
        const auto all = waitForAnswers();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].settlement.value.asString(), resolvedText(c.expected)) << c.urlString;
    }
    // No request was made, because each outcome comes before any fetch.
    EXPECT_EQ(requests_.load(), 0);
}

class ServerStatus : public CoverImageCacheTest, public ::testing::WithParamInterface<int> {};

// A status other than 200 resolves with just that status: no path, no name, no message. The
// server's 304 is told apart from a cache hit only by having no path.
TEST_P(ServerStatus, PassesThroughWithoutFileOrPath) {
    const int status = GetParam();
    server_.server().Get("/status/cover.jpg", [status](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        // A 304 response carries no body, so content is set only for the other statuses.
        if (status != 304) {
            res.set_content("an error page, not a cover", "text/html");
        }
    });
    EXPECT_EQ(resolved(url("/status/cover.jpg")), resolvedText({std::nullopt, std::nullopt, status, std::nullopt}));
    EXPECT_EQ(itemsBelow(device_.container()), kNothingStored);
}

INSTANTIATE_TEST_SUITE_P(Statuses, ServerStatus, ::testing::Values(404, 304, 503));

TEST_F(CoverImageCacheTest, AConnectionDroppedInTheBodyFailsAndLeavesNothingInTheContainer) {
    server_.server().Get("/drop/cover.jpg", [](const httplib::Request&, httplib::Response& res) {
        tarn::testing::respondWithBodyCutShort(res);
    });
    // The handler ends the body early. The session reports the lost connection as a failure
    // message, and neither the partial temporary file nor a final file stays behind.
    EXPECT_EQ(resolved(url("/drop/cover.jpg")), resolvedText(failure("The network connection was lost.")));
    EXPECT_EQ(itemsBelow(device_.container()), kNothingStored) << "no temporary or final file is left";

    // Nothing partial blocks a later call for the same name.
    server_.server().Get("/whole/cover.jpg", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("whole", "image/jpeg");
    });
    // The same name stores fine afterwards, because no partial file holds it.
    EXPECT_EQ(resolved(url("/whole/cover.jpg")), resolvedText(withFile(200, "cover.jpg")));
    EXPECT_EQ(readFile(stored("cover.jpg")), "whole");
}

TEST_F(CoverImageCacheTest, FollowsARedirectToHTTPAndStoresUnderTheRequestedName) {
    server_.server().Get("/old/first.jpg", [this](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(url("/covers/cover.jpg"), 302);
    });
    // The redirect target ends in cover.jpg, but the file takes its name from the requested URL,
    // first.jpg, while its bytes are the target's body.
    EXPECT_EQ(resolved(url("/old/first.jpg")), resolvedText(withFile(200, "first.jpg")));
    EXPECT_TRUE(readFile(stored("first.jpg")) == body_);
}

TEST_F(CoverImageCacheTest, RefusesARedirectToAFileURL) {
    const auto secret = device_.root() / "secret";
    std::ofstream(secret) << "not for the cache";
    server_.server().Get("/evil/cover.jpg", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(foundation::URL::fileURLWithPath(secret).absoluteString(), 302);
    });
    // The session refuses to follow the redirect to a file URL, so the secret file's text never
    // reaches the container.
    EXPECT_EQ(resolved(url("/evil/cover.jpg")), resolvedText(failure("unsupported URL")));
    EXPECT_EQ(itemsBelow(device_.container()), kNothingStored);
}

// file, data and ftp are answered as a response that is not HTTP, with nothing read; a scheme the
// session cannot fetch at all is its transfer error. Both come from the session's callback queue.
TEST_F(CoverImageCacheTest, OtherSchemesAreAnsweredByTheSessionAndNothingIsRead) {
    // The ftp and gopher URLs point at the HTTP server's own port, yet requests_ stays zero, so
    // none reaches its HTTP handlers.
    const auto local = device_.root() / "local.jpg";
    std::ofstream(local) << "a local file";
    struct Case {
        std::string urlString;
        std::optional<std::string> errorMessage;
    };
    const std::vector<Case> cases{
        {foundation::URL::fileURLWithPath(local).absoluteString(), std::nullopt},
        {"ftp://127.0.0.1:" + std::to_string(server_.port()) + "/c.jpg", std::nullopt},
        {"data:image/jpeg;base64,AAAA", std::nullopt},
        {"gopher://127.0.0.1:" + std::to_string(server_.port()) + "/c.jpg", "unsupported URL"},
        {"javascript:alert(1)", "unsupported URL"},
        {"mailto:covers@example.com", "unsupported URL"},
    };
    for (const auto& c : cases) {
        start(c.urlString);
        const auto all = waitForAnswers();
        ASSERT_EQ(all.size(), 1u);
        // Even these answers, with nothing fetched, come from the session's callback queue rather
        // than at once.
        EXPECT_TRUE(all[0].onCallbackQueue) << c.urlString;
        EXPECT_EQ(all[0].settlement.value.asString(), resolvedText(failure(c.errorMessage))) << c.urlString;
    }
    EXPECT_EQ(itemsBelow(device_.container()), kNothingStored);
    EXPECT_EQ(requests_.load(), 0);
}

// The URL was fine; the server answered with something that is not HTTP.
TEST_F(CoverImageCacheTest, AServerThatDoesNotSpeakHTTPIsABadServerResponse) {
    // The raw server sends one fixed line that is not an HTTP status line.
    RawReplyServer raw("SSH-2.0-OpenSSH_9.6\r\n");
    EXPECT_EQ(resolved(raw.url("/covers/cover.jpg")), resolvedText(failure("bad server response")));
    // Exactly one connection was made, so the failure is not retried.
    EXPECT_EQ(raw.connections(), 1);
    EXPECT_EQ(itemsBelow(device_.container()), kNothingStored);
}

// A name is as long as its bytes once percent escapes are decoded; 255 is the most a file name takes.
TEST_F(CoverImageCacheTest, ANameOf255BytesIsStored) {
    // The pattern matches any single path component under /long/, so both the plain and the
    // escaped names reach this handler.
    server_.server().Get(R"(/long/([^/]+))", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("a cover with a long name", "image/jpeg");
    });
    // 251 letters plus ".jpg" is 255 bytes, the limit.
    const std::string plain = std::string(251, 'n') + ".jpg";
    std::string escaped;   // 127 times é, then x, as the URL writes them
    std::string accented;  // the same name decoded
    for (int i = 0; i < 127; ++i) {
        escaped += "%C3%A9";
        accented += "\xc3\xa9";
    }
    // 127 escapes of two bytes each plus x is 254 + 1 = 255 bytes once decoded, though the URL
    // writes it with 763 characters.
    escaped += "x";
    accented += "x";
    ASSERT_EQ(plain.size(), 255u);
    ASSERT_EQ(accented.size(), 255u);
    EXPECT_EQ(resolved(url("/long/" + plain)), resolvedText(withFile(200, plain)));
    // The stored name is the decoded form, so the answer and the file use the accented name.
    EXPECT_EQ(resolved(url("/long/" + escaped)), resolvedText(withFile(200, accented)));
    EXPECT_EQ(readFile(stored(accented)), "a cover with a long name");
}

TEST_F(CoverImageCacheTest, TwoSimultaneousCallsForOneNameGiveOneFileAndOneReject) {
    // Each request waits for the other, so both calls miss the cache and both download.
    ArrivalGate gate(2);
    // Two different paths with the same last component, so the calls compete for one file name,
    // and the gate keeps both from finding it stored.
    server_.server().Get(R"(/race/\d/cover\.jpg)", [&](const httplib::Request&, httplib::Response& res) {
        gate.arriveAndWait();
        res.set_content(body_, "image/jpeg");
    });
    start(url("/race/1/cover.jpg"));
    start(url("/race/2/cover.jpg"));
    const auto all = waitForAnswers();
    ASSERT_EQ(all.size(), 2u);
    int stored200 = 0;
    int rejected = 0;
    for (const auto& a : all) {
        if (a.settlement.resolved) {
            EXPECT_EQ(a.settlement.value.asString(), resolvedText(withFile(200, "cover.jpg")));
            ++stored200;
        } else {
            ASSERT_TRUE(a.settlement.code);
            // The code starts with the fixed prefix and ends with the '.' appended after the
            // move's error text. The message is empty rather than absent.
            EXPECT_EQ(a.settlement.code->rfind("Error downloading image: ", 0), 0u) << *a.settlement.code;
            EXPECT_EQ(a.settlement.code->back(), '.');
            EXPECT_EQ(a.settlement.message, std::optional<std::string>(""));
            EXPECT_TRUE(a.settlement.nativeError) << "the move's error is attached";
            ++rejected;
        }
    }
    EXPECT_EQ(stored200, 1);
    EXPECT_EQ(rejected, 1);
    EXPECT_TRUE(readFile(stored("cover.jpg")) == body_);
    // The winner's body is the stored one, and the loser's temporary file is removed.
    EXPECT_EQ(itemsBelow(device_.container()), (std::set<std::string>{foundation::kTemporaryItemsFolderName, "cover.jpg"}))
        << "the loser's temporary file is gone";
}

// A last path component that cannot name a plain file in the container's root.
struct UnusableName {
    std::string path;     // appended to the server's origin
    const char* problem;  // how the errorMessage names it
};

// gtest prints parameters with this function. Cutting the path at 80 characters keeps the
// long-name cases readable in test output.
void PrintTo(const UnusableName& name, std::ostream* out) {
    *out << '"' << name.path.substr(0, 80) << '"';
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

class UnusableFileName : public CoverImageCacheTest, public ::testing::WithParamInterface<UnusableName> {};

TEST_P(UnusableFileName, FailsNamingTheProblemAndTouchesNothing) {
    // The folder makes "/covers/folder" name an existing directory. Taking the snapshot afterwards
    // compares everything under the device root, not only the container.
    std::filesystem::create_directories(device_.container() / "folder");
    const std::set<std::string> before = itemsBelow(device_.root());
    const std::string urlString = url(GetParam().path);
    const std::string message = "Cannot store the image of the urlString " + urlString +
                                " in the app group container: its last path component " + GetParam().problem + ".";
    // Names are checked before any fetch, so the answer comes at once and requests_ stays zero.
    EXPECT_TRUE(answersAtOnce(urlString));
    const auto all = waitForAnswers();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].settlement.value.asString(), resolvedText(failure(message)));
    EXPECT_EQ(itemsBelow(device_.root()), before);
    EXPECT_EQ(requests_.load(), 0);
}

// "" leaves the URL at the bare origin, so the last component is empty. %2F and %2E%2E are checked
// after decoding, so they count as "/" and "..".
INSTANTIATE_TEST_SUITE_P(
    Names, UnusableFileName,
    ::testing::Values(UnusableName{"", "is empty"}, UnusableName{"/", "is \"/\""},
                    UnusableName{"/%2F", "is \"/\""}, UnusableName{"/covers/.", "is \".\""},
                    UnusableName{"/covers/..", "is \"..\""}, UnusableName{"/covers/%2E%2E", "is \"..\""},
                    UnusableName{"/covers/..%2Fsecret", "contains \"/\""},
                    UnusableName{"/covers/%2E%2E%2F%2E%2E%2Fhome", "contains \"/\""},
                    UnusableName{"/covers/cover%00.jpg", "contains a NUL byte"},
                    UnusableName{"/covers/folder", "names a directory"},
                    UnusableName{"/covers/.TemporaryItems/", "names a directory"},
                    UnusableName{"/covers/" + std::string(252, 'n') + ".jpg", "is longer than 255 bytes"},
                    // 128 two-byte letters: 256 bytes once decoded, though fewer characters.
                    UnusableName{"/covers/" + repeated("%C3%A9", 128), "is longer than 255 bytes"}));

// The answer is set before downloadImage returns: status 204 with the access message, and no
// container is created.
TEST(CoverImageCacheWithoutContainer, AnswersNoAccessWhenNotEntitled) {
    device::ScopedDeviceContext context;
    CoverCacheDevice device(CoverCacheDevice::Entitled::No);
    std::optional<runtime::Settlement> answer;
    auto blocks = runtime::PromiseBlocks::make("CoverCache.downloadImage", [&](runtime::Settlement s) { answer = std::move(s); });
    tarn::downloadImage("http://127.0.0.1/covers/cover.jpg", tarn::ResolveFunction(std::move(blocks.resolve)),
                        tarn::RejectFunction(std::move(blocks.reject)));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value.asString(),
              resolvedText({std::nullopt, std::nullopt, 204, std::string("Can't get access to the app group container")}));
    EXPECT_FALSE(std::filesystem::exists(device.container()));
}

class UnsupportedSystem : public ::testing::TestWithParam<foundation::DeviceProfile> {};

// "not a url" would fail URL parsing, so getting the not-supported answer shows the system check
// runs first, ahead of parsing and of asking for the container.
TEST_P(UnsupportedSystem, AnswersNotSupportedBeforeAnythingElse) {
    device::ScopedDeviceContext context;
    CoverCacheDevice device;
    ASSERT_TRUE(foundation::setCurrentDeviceProfile(GetParam()));
    std::optional<runtime::Settlement> answer;
    auto blocks = runtime::PromiseBlocks::make("CoverCache.downloadImage", [&](runtime::Settlement s) { answer = std::move(s); });
    tarn::downloadImage("not a url", tarn::ResolveFunction(std::move(blocks.resolve)),
                        tarn::RejectFunction(std::move(blocks.reject)));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value.asString(), resolvedText({std::nullopt, std::nullopt, 204,
                                                      std::string(tarn::kUnsupportedFeatureMessage)}));
    EXPECT_FALSE(std::filesystem::exists(device.container())) << "the container is not even asked for";
}

INSTANTIATE_TEST_SUITE_P(Profiles, UnsupportedSystem,
                         ::testing::Values(foundation::DeviceProfile{"16.1", false, 0.5, false, true},
                                         foundation::DeviceProfile{"17.0", true, 0.5, false, true}));

}  // namespace
}  // namespace tarn::testing
