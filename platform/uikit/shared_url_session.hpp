#pragma once
// Installs the process's shared URL session (the one cover downloads use) for as long as the
// returned guard lives. Its completions run on the thread host's URL session callback queue.
//
// At start-up, after the thread host and before the runtime (UIApplicationMain does this):
//
//   dispatch::ThreadHost threads;
//   const auto urlSession = uikit::installSharedURLSession(threads);
//
// One guard at a time. It uninstalls the session when it goes: downloads still running end as
// cancelled and their completions are still posted to the callback queue. Keep it declared after the
// thread host, so that it goes first.

#include "platform/dispatch/thread_host.hpp"
#include "platform/foundation/network/url_session.hpp"

namespace uikit {

class SharedURLSessionInstallation {
public:
    explicit SharedURLSessionInstallation(std::shared_ptr<foundation::URLSession> session);
    ~SharedURLSessionInstallation();
    SharedURLSessionInstallation(const SharedURLSessionInstallation&) = delete;
    SharedURLSessionInstallation& operator=(const SharedURLSessionInstallation&) = delete;

    const std::shared_ptr<foundation::URLSession>& session() const { return session_; }

private:
    std::shared_ptr<foundation::URLSession> session_;
};

// A session with `configuration` calling back on `threads.urlSessionCallbackQueue()`, installed as
// the shared one.
[[nodiscard]] SharedURLSessionInstallation installSharedURLSession(
    dispatch::ThreadHost& threads, foundation::URLSessionConfiguration configuration = {});

}  // namespace uikit
