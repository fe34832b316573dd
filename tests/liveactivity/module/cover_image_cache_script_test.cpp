// The cover cache driven from a real script through the runtime, on the program's own queues: the
// module's method queue for the call, the thread host's URL session callback queue for the answer.
#include <gmock/gmock.h>


#include "platform/uikit/shared_url_session.hpp"
#include "tests/support/cover_cache_device.hpp"
#include "tests/support/file_bytes.hpp"
#include "tests/support/http_test_handlers.hpp"
#include "tests/support/loopback_http_server.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace tarn::testing {
namespace {

using ::testing::ElementsAre;

// Fixture that serves a fixed body at /covers/cover.jpg from a loopback server and installs a
// shared URL session bound to the fixture's thread host, so the script's downloads answer on that
// host's callback queue.
class CoverCacheFromScript : public RuntimeTest {
protected:
    CoverCacheFromScript() {
        server_.server().Get("/covers/cover.jpg", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("cover bytes", "image/jpeg");
        });
        server_.start();
    }

    CoverCacheDevice device_;
    tarn::testing::LoopbackHTTPServer server_;
    uikit::SharedURLSessionInstallation urlSession_ = uikit::installSharedURLSession(host_);
};

TEST_F(CoverCacheFromScript, CachesACoverAndGetsItsPathAndNameBack) {
    ASSERT_TRUE(start(R"(
        const { CoverCacheProbe } = NativeModules;
        (async () => {
            const first = JSON.parse(await CoverCacheProbe.downloadImage(')" + server_.url("/covers/cover.jpg") + R"('));
            console.log(first.statusCode + ' ' + first.lastPath + ' ' + first.path);
            const again = JSON.parse(await CoverCacheProbe.downloadImage('https://elsewhere.example/cover.jpg?v=2'));
            console.log(again.statusCode + ' ' + again.lastPath + ' ' + (again.path === first.path));
            console.log(JSON.parse(await CoverCacheProbe.downloadImage(null)).errorMessage);
        })();
    )"));
    // The expected path is the container joined with the URL's last path component, which is also
    // the stored file's name.
    const std::string path = (device_.container() / "cover.jpg").string();
    // The second call has another host and a query, but the same last component, so it is answered
    // 304 from the cache with the first call's path. The null argument reaches the native side as
    // empty text, so nothing follows the colon in the message.
    EXPECT_THAT(consoleLines(), ElementsAre("200 cover.jpg " + path, "304 cover.jpg true",
                                            "Cannot create URL from the urlString: ."));
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(tarn::testing::readFile(path), "cover bytes");
}

// The two calls use the same URL. The one that stores its file second loses and rejects. The
// script sorts the texts, so the order of settlement does not matter.
TEST_F(CoverCacheFromScript, ALostRaceRejectsWithTheTextAsCodeAndAnEmptyMessage) {
    // Each request waits for the other, so both calls miss the cache and both download.
    tarn::testing::ArrivalGate gate(2);
    server_.server().Get("/race/cover.jpg", [&](const httplib::Request&, httplib::Response& res) {
        gate.arriveAndWait();
        res.set_content("raced", "image/jpeg");
    });
    const std::string url = server_.url("/race/cover.jpg");
    ASSERT_TRUE(start(R"(
        const { CoverCacheProbe } = NativeModules;
        (async () => {
            const answers = await Promise.allSettled([
                CoverCacheProbe.downloadImage(')" + url + R"('), CoverCacheProbe.downloadImage(')" + url + R"('),
            ]);
            const texts = answers.map((a) => a.status === 'fulfilled'
                ? 'stored ' + JSON.parse(a.value).statusCode
                : 'rejected ' + a.reason.code.startsWith('Error downloading image: ') + ' ' + JSON.stringify(a.reason.message));
            console.log(texts.sort().join(', '));
        })();
    )"));
    // "rejected true" means the code begins with the prefix. The quoted empty string is the JSON
    // form of the empty message.
    EXPECT_THAT(consoleLines(), ElementsAre("rejected true \"\", stored 200"));
    EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace tarn::testing
