#include "liveactivity/model/activity_state_json.hpp"

#include <array>
#include <utility>

#include "platform/foundation/json_writer.hpp"
#include "platform/foundation/nslog.hpp"

namespace tarn {
namespace {

using foundation::JsonValue;
using Member = std::optional<JsonValue>;

// Member rules. A required member fails when missing, null or of the wrong kind; an optional one is
// absent when missing or null and fails when present with the wrong kind. Each helper answers
// whether the member decoded.

bool readText(const Member& member, std::string& out) {
    if (!member) return false;
    const auto text = member->string();
    if (!text) return false;
    out.assign(*text);
    return true;
}

bool readOptionalText(const Member& member, std::optional<std::string>& out) {
    if (!member || member->isNull()) {
        out.reset();
        return true;
    }
    const auto text = member->string();
    if (!text) return false;
    out.emplace(*text);
    return true;
}

bool readInteger(const Member& member, std::int64_t& out) {
    if (!member) return false;
    const auto value = member->int64();
    if (!value) return false;
    out = *value;
    return true;
}

std::optional<SeriesEntry> seriesFromJSON(const JsonValue& value) {
    static constexpr std::array<std::string_view, 5> keys = {"title", "cover", "nextReleaseTs", "episodeId",
                                                             "seriesId"};
    const auto object = value.object();
    if (!object) return std::nullopt;
    const auto members = object->fields(keys);
    SeriesEntry series;
    if (readText(members[0], series.title) && readText(members[1], series.cover) &&
        readInteger(members[2], series.nextReleaseTs) && readInteger(members[3], series.episodeId) &&
        readText(members[4], series.seriesId)) {
        return series;
    }
    return std::nullopt;
}

std::optional<ButtonEntry> buttonFromJSON(const JsonValue& value) {
    static constexpr std::array<std::string_view, 3> keys = {"finish_label", "label", "link"};
    const auto object = value.object();
    if (!object) return std::nullopt;
    const auto members = object->fields(keys);
    std::optional<std::string> finishLabel;
    std::string label;
    std::string link;
    if (readOptionalText(members[0], finishLabel) && readText(members[1], label) && readText(members[2], link)) {
        return ButtonEntry(std::move(finishLabel), std::move(label), std::move(link));
    }
    return std::nullopt;
}

std::optional<TranslationKeys> translationFromJSON(const JsonValue& value) {
    static constexpr std::array<std::string_view, 6> keys = {"chapter_id", "next_chapter_in", "unlocked",
                                                             "unlocks_in", "next_chapter",    "read"};
    const auto object = value.object();
    if (!object) return std::nullopt;
    const auto members = object->fields(keys);
    TranslationKeys translation;
    if (readText(members[0], translation.chapter_id) && readText(members[1], translation.next_chapter_in) &&
        readText(members[2], translation.unlocked) && readText(members[3], translation.unlocks_in) &&
        readText(members[4], translation.next_chapter) && readText(members[5], translation.read)) {
        return translation;
    }
    return std::nullopt;
}

std::optional<RewardsTranslationKeys> rewardsTranslationFromJSON(const JsonValue& value) {
    static constexpr std::array<std::string_view, 6> keys = {
        "rewards_chapters",       "rewards_wait_time", "rewards_end",
        "rewards_operation_name", "rewards_remaining", "rewards_time_over"};
    const auto object = value.object();
    if (!object) return std::nullopt;
    const auto members = object->fields(keys);
    RewardsTranslationKeys rewards;  // every text is set below, present or absent
    if (readOptionalText(members[0], rewards.rewards_chapters) &&
        readOptionalText(members[1], rewards.rewards_wait_time) && readOptionalText(members[2], rewards.rewards_end) &&
        readOptionalText(members[3], rewards.rewards_operation_name) &&
        readOptionalText(members[4], rewards.rewards_remaining) &&
        readOptionalText(members[5], rewards.rewards_time_over)) {
        return rewards;
    }
    return std::nullopt;
}

// An optional entry: absent when missing or null, otherwise it must decode.
template <typename T, typename Decode>
bool readOptionalEntry(const Member& member, std::optional<T>& out, Decode decode) {
    if (!member || member->isNull()) {
        out.reset();
        return true;
    }
    out = decode(*member);
    return out.has_value();
}

void writeButton(foundation::JsonWriter& writer, std::string_view name, const std::optional<ButtonEntry>& button) {
    if (!button) return;
    writer.key(name);
    writer.beginObject();
    writer.optionalMember("finish_label", button->finish_label());
    writer.key("label");
    writer.string(button->label());
    writer.key("link");
    writer.string(button->link());
    writer.endObject();
}

void writeText(foundation::JsonWriter& writer, std::string_view name, std::string_view text) {
    writer.key(name);
    writer.string(text);
}

}  // namespace

std::optional<ActivityState> activityStateFromJSON(const JsonValue& value) {
    static constexpr std::array<std::string_view, 7> keys = {
        "type",        "series", "continueButton",    "unlockedButton", "startAnotherStoryButton",
        "translation", "rewardsTranslation"};
    const auto object = value.object();
    if (!object) return std::nullopt;
    const auto members = object->fields(keys);

    // In declaration order; the first member that fails ends the decoding.
    if (!members[0]) return std::nullopt;
    const auto typeText = members[0]->string();
    if (!typeText) return std::nullopt;
    const auto type = activityTypeFromRawValue(*typeText);
    if (!type) return std::nullopt;
    if (!members[1]) return std::nullopt;
    auto series = seriesFromJSON(*members[1]);
    if (!series) return std::nullopt;
    std::optional<ButtonEntry> continueButton, unlockedButton, startAnotherStoryButton;
    if (!readOptionalEntry(members[2], continueButton, buttonFromJSON) ||
        !readOptionalEntry(members[3], unlockedButton, buttonFromJSON) ||
        !readOptionalEntry(members[4], startAnotherStoryButton, buttonFromJSON)) {
        return std::nullopt;
    }
    if (!members[5]) return std::nullopt;
    auto translation = translationFromJSON(*members[5]);
    if (!translation) return std::nullopt;
    std::optional<RewardsTranslationKeys> rewardsTranslation;
    if (!readOptionalEntry(members[6], rewardsTranslation, rewardsTranslationFromJSON)) {
        return std::nullopt;
    }
    return ActivityState(*type, std::move(*series), std::move(continueButton), std::move(unlockedButton),
                         std::move(startAnotherStoryButton), std::move(*translation), std::move(rewardsTranslation));
}

ActivityState decodeActivityState(std::string_view json) {
    if (auto document = foundation::JsonDocument::parse(json)) {
        if (auto state = activityStateFromJSON(document.value().root())) {
            return std::move(*state);
        }
    }
    foundation::NSLog("Error: Failed to decode ActivityState from JSON string.");
    return defaultActivityState();
}

std::string encodeActivityState(const ActivityState& state) {
    // A platform text is always Unicode; bytes that are not are written as U+FFFD, never dropped.
    foundation::JsonWriter writer(foundation::JsonWriter::InvalidUtf8::replace);
    writer.beginObject();
    writeText(writer, "type", rawValue(state.type()));

    const SeriesEntry& series = state.series();
    writer.key("series");
    writer.beginObject();
    writeText(writer, "title", series.title);
    writeText(writer, "cover", series.cover);
    writer.key("nextReleaseTs");
    writer.integer(series.nextReleaseTs);
    writer.key("episodeId");
    writer.integer(series.episodeId);
    writeText(writer, "seriesId", series.seriesId);
    writer.endObject();

    writeButton(writer, "continueButton", state.continueButton);
    writeButton(writer, "unlockedButton", state.unlockedButton);
    writeButton(writer, "startAnotherStoryButton", state.startAnotherStoryButton);

    const TranslationKeys& translation = state.translation;
    writer.key("translation");
    writer.beginObject();
    writeText(writer, "chapter_id", translation.chapter_id);
    writeText(writer, "next_chapter_in", translation.next_chapter_in);
    writeText(writer, "unlocked", translation.unlocked);
    writeText(writer, "unlocks_in", translation.unlocks_in);
    writeText(writer, "next_chapter", translation.next_chapter);
    writeText(writer, "read", translation.read);
    writer.endObject();

    if (const auto& rewards = state.rewardsTranslation) {
        writer.key("rewardsTranslation");
        writer.beginObject();
        writer.optionalMember("rewards_chapters", rewards->rewards_chapters);
        writer.optionalMember("rewards_wait_time", rewards->rewards_wait_time);
        writer.optionalMember("rewards_end", rewards->rewards_end);
        writer.optionalMember("rewards_operation_name", rewards->rewards_operation_name);
        writer.optionalMember("rewards_remaining", rewards->rewards_remaining);
        writer.optionalMember("rewards_time_over", rewards->rewards_time_over);
        writer.endObject();
    }
    writer.endObject();
    return std::move(writer).finish();
}

}  // namespace tarn
