// The example module of the module-author API, used the way the script uses a native module.
#include <gmock/gmock.h>

#include "tests/platform/runtime/greeter_module.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace tarn::testing {
namespace {

using ::testing::ElementsAre;

class ExampleModule : public RuntimeTest {};

// 'Ada' resolves with the name, and null becomes "stranger". '' is a present but empty name, so it
// rejects with E_NO_NAME. The script catches that rejection, which is why errors() stays empty.
TEST_F(ExampleModule, PromiseMethodResolvesRejectsAndTakesNullForAText) {
    ASSERT_TRUE(start(R"(
        const { Greeter } = NativeModules;
        (async () => {
            console.log(await Greeter.greet('Ada'));
            console.log(await Greeter.greet(null));
            try { await Greeter.greet(''); } catch (e) { console.log(e.code + ': ' + e.message); }
        })();
    )"));
    EXPECT_THAT(consoleLines(), ElementsAre("Hello, Ada!", "Hello, stranger!", "E_NO_NAME: a name cannot be empty"));
    EXPECT_TRUE(errors().empty());
}

// Adding the listener fires startObserving, so wave() in the same script reaches it. The handler
// removes the only subscription, which brings the count to zero and calls stopObserving, so
// observing ends false.
TEST_F(ExampleModule, EventReachesTheListenerAfterTheFirstListenerHook) {
    ASSERT_TRUE(start(R"(
        const subscription = new NativeEventEmitter(NativeModules.Greeter).addListener('Waved', (body) => {
            console.log('waved with the ' + body.hand + ' hand');
            subscription.remove();
        });
        NativeModules.Greeter.wave();
    )"));
    EXPECT_THAT(consoleLines(), ElementsAre("waved with the right hand"));
    EXPECT_FALSE(static_cast<Greeter&>(*bridge_->moduleForName("Greeter")).observing.load());
}

}  // namespace
}  // namespace tarn::testing
