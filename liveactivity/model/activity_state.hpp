#pragma once
// The activity document: the JSON contract between the script, the countdown module and the views.
// Plain values; a copy shares nothing. Equality (==) compares members byte for byte, which is what
// round-trip checks want; the platform's canonical text equality is in platform/foundation/unicode.hpp.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

enum class ActivityType { countdown, rewards };

// "countdown" or "rewards" exactly (case-sensitive, no trimming); nothing for any other text.
std::optional<ActivityType> activityTypeFromRawValue(std::string_view raw);
std::string_view rawValue(ActivityType type);

// The entry types are aggregates: {} gives the defaults, {a, b, ...} the members in order.

// The series (book) of the activity; every member is required in JSON.
struct SeriesEntry {
    std::string title;
    std::string cover;               // file name of the cover in the app-group container
    std::int64_t nextReleaseTs = 0;  // Unix time in milliseconds at which the countdown ends
    std::int64_t episodeId = 1;
    std::string seriesId;

    friend bool operator==(const SeriesEntry&, const SeriesEntry&) = default;
};

// A deep-link button; fixed once built.
class ButtonEntry {
public:
    ButtonEntry(std::optional<std::string> finish_label, std::string label, std::string link);

    // Caption that replaces label once the time is over.
    const std::optional<std::string>& finish_label() const { return finish_label_; }
    const std::string& label() const { return label_; }
    // The URL text the button opens; not checked here.
    const std::string& link() const { return link_; }

    friend bool operator==(const ButtonEntry&, const ButtonEntry&) = default;

private:
    std::optional<std::string> finish_label_;
    std::string label_;
    std::string link_;
};

// Display texts both kinds use; every member is required in JSON.
struct TranslationKeys {
    std::string chapter_id = "Chapter 1";
    std::string next_chapter_in = "Next Chapter in";
    std::string unlocked = "Unlocked";
    std::string unlocks_in = "Unlocks in";
    std::string next_chapter = "Next Chapter";
    std::string read = "Read";

    friend bool operator==(const TranslationKeys&, const TranslationKeys&) = default;
};

// Display texts of the rewards kind only. Built without arguments all six hold their defaults;
// decoded, each is present only when the text has it.
struct RewardsTranslationKeys {
    std::optional<std::string> rewards_chapters = "Read 1 chapter in";
    std::optional<std::string> rewards_wait_time = "24h";
    std::optional<std::string> rewards_end = "to get a";
    std::optional<std::string> rewards_operation_name = "reward";
    std::optional<std::string> rewards_remaining = "Remaining";
    std::optional<std::string> rewards_time_over = "Time is over";

    friend bool operator==(const RewardsTranslationKeys&, const RewardsTranslationKeys&) = default;
};

// The document. type and series are fixed once built; the other members may be replaced.
class ActivityState {
public:
    ActivityState(ActivityType type, SeriesEntry series, std::optional<ButtonEntry> continueEntry,
                  std::optional<ButtonEntry> unlockedEntry, std::optional<ButtonEntry> startAnotherStoryEntry,
                  TranslationKeys translationKeys, std::optional<RewardsTranslationKeys> rewardsTranslationKeys);

    ActivityType type() const { return type_; }
    const SeriesEntry& series() const { return series_; }

    std::optional<ButtonEntry> continueButton;
    std::optional<ButtonEntry> unlockedButton;
    std::optional<ButtonEntry> startAnotherStoryButton;
    TranslationKeys translation;
    std::optional<RewardsTranslationKeys> rewardsTranslation;

    friend bool operator==(const ActivityState&, const ActivityState&) = default;

private:
    // The decoder builds a document in place, so that no text is moved after it is read; type and
    // series stay fixed for everyone else.
    friend struct ActivityStateDecoding;

    ActivityType type_;
    SeriesEntry series_;
};

// What decodeActivityState answers for a text that does not decode: countdown, a series built
// without arguments, no buttons, the default display texts, no rewards texts.
ActivityState defaultActivityState();

}  // namespace tarn
