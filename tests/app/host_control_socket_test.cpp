// The control socket of a real tarn-host serves a sender while other clients hold connections open
// and send nothing.
#include <gmock/gmock.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <vector>

#include "platform/control/control_socket.hpp"
#include "platform/control/unix_socket.hpp"
#include "tests/app/host_process.hpp"

namespace {

using namespace tarn::testing;
using ::testing::HasSubstr;

TEST(TarnHostControlSocket, SixtyFourIdleClientsDoNotHoldUpAnEvent) {
    HostProcess host("host-idle-clients");
    ASSERT_TRUE(host.waitForLog("Tarn: root component running")) << host.log();
    const auto address = control::detail::socketAddress(control::controlSocketPath(host.home())).value();
    std::vector<control::detail::UniqueFd> idle;
    for (int i = 0; i < 64; ++i) {
        control::detail::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const timeval limit{2, 0};
        ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
        ASSERT_EQ(::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << i;
        idle.push_back(std::move(fd));
    }
    // Idle clients may hold their connections for eight seconds; the sender is given three.
    HostRun run = runCommand("timeout 3 '" + std::string(TARN_HOST_PROGRAM) + "' send --home '" + host.home() +
                             "' become-active 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("applicationDidBecomeActive: delivered"));
    EXPECT_EQ(host.terminate(), 128 + SIGTERM) << host.log();
}

}  // namespace
