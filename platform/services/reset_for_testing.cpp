/*
 * Puts the cloud app, deep-link client, messaging client and splash screen back to their
 * fresh-process state through each one's resetForTesting hook, in that order.
 */
#include "platform/services/reset_for_testing.hpp"

#include "platform/services/cloud_app.hpp"
#include "platform/services/deep_link_client.hpp"
#include "platform/services/messaging_client.hpp"
#include "platform/services/splash_screen.hpp"

namespace services {

void resetAllForTesting() {
    CloudApp::resetForTesting();
    DeepLinkClient::resetForTesting();
    MessagingClient::resetForTesting();
    SplashScreen::resetForTesting();
}

}  // namespace services
