/*
 * Ties the shared URL session to a guard's lifetime. The constructor installs it and the
 * destructor clears the shared slot. The factory builds the session on the thread host's callback
 * queue before wrapping it.
 */
#include "platform/uikit/shared_url_session.hpp"

namespace uikit {

SharedURLSessionInstallation::SharedURLSessionInstallation(std::shared_ptr<foundation::URLSession> session)
    : session_(std::move(session)) {
    foundation::URLSession::setSharedSession(session_);
}

SharedURLSessionInstallation::~SharedURLSessionInstallation() {
    // Clears the slot with null whatever session it holds at that moment.
    foundation::URLSession::setSharedSession(nullptr);
}

SharedURLSessionInstallation installSharedURLSession(dispatch::ThreadHost& threads,
                                                     foundation::URLSessionConfiguration configuration) {
    return SharedURLSessionInstallation(
        foundation::URLSession::sessionWithConfiguration(std::move(configuration), threads.urlSessionCallbackQueue()));
}

}  // namespace uikit
