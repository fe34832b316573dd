/*
 * Gives the one process-wide UIApplication, made on first use.
 */
#include "platform/uikit/application.hpp"

namespace uikit {

UIApplication& UIApplication::sharedApplication() {
    static UIApplication application;
    return application;
}

}  // namespace uikit
