#pragma once
// For tests that launch the host more than once in one process: every service stand-in back to the
// state of a fresh process (unconfigured cloud client, no deep-link session, no token, no splash).

namespace services {

void resetAllForTesting();

}  // namespace services
