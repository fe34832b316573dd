/*
 * Converts ActivityType to and from its JSON text and builds activity documents, including the one
 * used when a text does not decode.
 */
#include "liveactivity/model/activity_state.hpp"

#include <utility>

namespace tarn {

std::optional<ActivityType> activityTypeFromRawValue(std::string_view raw) {
    if (raw == "countdown") return ActivityType::countdown;
    if (raw == "rewards") return ActivityType::rewards;
    return std::nullopt;
}

// The fallback is reached only for a value that is neither enumerator.
std::string_view rawValue(ActivityType type) {
    switch (type) {
        case ActivityType::countdown: return "countdown";
        case ActivityType::rewards: return "rewards";
    }
    return "countdown";
}

ButtonEntry::ButtonEntry(std::optional<std::string> finish_label, std::string label, std::string link)
    : finish_label_(std::move(finish_label)), label_(std::move(label)), link_(std::move(link)) {}

// The initializer order matches the declaration order: the public members first, then type_ and
// series_.
ActivityState::ActivityState(ActivityType type, SeriesEntry series, std::optional<ButtonEntry> continueEntry,
                             std::optional<ButtonEntry> unlockedEntry,
                             std::optional<ButtonEntry> startAnotherStoryEntry, TranslationKeys translationKeys,
                             std::optional<RewardsTranslationKeys> rewardsTranslationKeys)
    : continueButton(std::move(continueEntry)),
      unlockedButton(std::move(unlockedEntry)),
      startAnotherStoryButton(std::move(startAnotherStoryEntry)),
      translation(std::move(translationKeys)),
      rewardsTranslation(std::move(rewardsTranslationKeys)),
      type_(type),
      series_(std::move(series)) {}

// Countdown, a default series, no buttons, the default display texts and no rewards texts.
ActivityState defaultActivityState() {
    return ActivityState(ActivityType::countdown, SeriesEntry(), std::nullopt, std::nullopt, std::nullopt,
                         TranslationKeys(), std::nullopt);
}

}  // namespace tarn
