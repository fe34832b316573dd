#pragma once
// Activity documents for the tests of the top-level views: one series, the default texts (chapter
// "Chapter 12"), and the buttons a case asks for. Every button has a finish label, so the texts drawn
// tell which time-over flag reached the buttons.

#include <optional>
#include <string>

#include "liveactivity/model/activity_state.hpp"
#include "presentation_fixture.hpp"

namespace tarn::testing {

inline const ButtonEntry kContinue(std::string("Claim"), "Continue", "tarn://read/2");
inline const ButtonEntry kAnother(std::string("Later"), "Another story", "tarn://stories");
inline const ButtonEntry kUnlocked(std::string("Done"), "Read now", "tarn://read/2");

struct Buttons {
    bool continueButton = true;
    bool unlockedButton = true;
    bool startAnotherStoryButton = true;
};

// Unlocks (and the rewards period ends) an hour after the tests' fixed now.
inline ActivityState document(ActivityType type, Buttons buttons, bool withRewardsTexts = true) {
    TranslationKeys texts;
    texts.chapter_id = "Chapter 12";
    return ActivityState(type, SeriesEntry{"The Glass Orchard", "orchard.png", kNowMs + 3'600'000, 12, "s-1"},
                         buttons.continueButton ? std::optional(kContinue) : std::nullopt,
                         buttons.unlockedButton ? std::optional(kUnlocked) : std::nullopt,
                         buttons.startAnotherStoryButton ? std::optional(kAnother) : std::nullopt, texts,
                         withRewardsTexts ? std::optional(RewardsTranslationKeys{}) : std::nullopt);
}

}  // namespace tarn::testing
