// Opening the store only when it exists, as a program that only reads it does: a missing store is
// an error and stays missing; an existing one is read as it is.
#include <gtest/gtest.h>

#include "platform/activitykit/activity.hpp"
#include "platform/activitykit/activity_store.hpp"
#include "tests/platform/activitykit/test_attributes.hpp"

namespace activitykit {
namespace {

using namespace tarn::testing;
using Timer = Activity<TimerAttributes>;

class StoreOpening : public ActivityHomeTest {};

TEST_F(StoreOpening, AReaderGetsNoStoreWhereThereIsNoneAndMakesNone) {
    ASSERT_EQ(storeFile().filename(), kActivityStoreFileName);
    EXPECT_FALSE(ActivityStore::open(storeFile(), activitykit::StoreOpening::existingOnly));
    EXPECT_FALSE(ActivityStore::shared(activitykit::StoreOpening::existingOnly));
    EXPECT_FALSE(std::filesystem::exists(storeFile()));
}

TEST_F(StoreOpening, AReaderReadsTheStoreAWriterMade) {
    const auto id =
        Timer::request(TimerAttributes{"t"}, {TimerAttributes::ContentState{"written"}, std::nullopt, 0}).id();
    const auto reader = ActivityStore::open(storeFile(), activitykit::StoreOpening::existingOnly);
    ASSERT_TRUE(reader) << reader.error().message;
    const auto listed = reader.value()->activities(TimerAttributes::activityTypeName);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed.value().size(), 1u);
    EXPECT_EQ(listed.value()[0].id, id);
}

}  // namespace
}  // namespace activitykit
