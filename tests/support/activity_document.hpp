#pragma once
// A realistic activity document shared by the model tests: every member present, compact, keys in
// declaration order (so encoding the decoded document gives the same text, "/" escaped).

#include <string>

namespace tarn::testing {

inline const std::string fullActivityDocument =
    R"({"type":"countdown",)"
    R"("series":{"title":"The Glass Tide","cover":"glass-tide.jpg","nextReleaseTs":1765000000000,)"
    R"("episodeId":12,"seriesId":"s-123"},)"
    R"("continueButton":{"finish_label":"Read now","label":"Continue","link":"tarn://series/s-123/episode/12"},)"
    R"("unlockedButton":{"label":"Read","link":"tarn://series/s-123"},)"
    R"("startAnotherStoryButton":{"label":"Start another story","link":"tarn://discover"},)"
    R"("translation":{"chapter_id":"Chapter 12","next_chapter_in":"Next chapter in","unlocked":"Unlocked",)"
    R"("unlocks_in":"Unlocks in","next_chapter":"Next chapter","read":"Read"},)"
    R"("rewardsTranslation":{"rewards_chapters":"Read 1 chapter in","rewards_wait_time":"24h",)"
    R"("rewards_end":"to get a","rewards_operation_name":"reward","rewards_remaining":"Remaining",)"
    R"("rewards_time_over":"Time is over"}})";

// The document with only the required members.
inline const std::string minimalActivityDocument =
    R"({"type":"rewards","series":{"title":"T","cover":"c.png","nextReleaseTs":5,"episodeId":-1,"seriesId":""},)"
    R"("translation":{"chapter_id":"a","next_chapter_in":"b","unlocked":"c","unlocks_in":"d","next_chapter":"e",)"
    R"("read":"f"}})";

inline const char* const decodeFailureLine = "Error: Failed to decode ActivityState from JSON string.";

}  // namespace tarn::testing
