/*
 * Decodes and encodes the activity document (ActivityState) as JSON. Decoding starts from
 * defaultActivityState, and ActivityStateDecoding::read fills it member by member through the read
 * helpers, stopping at the first failure. The two public entry points differ only in what happens
 * after a failure: activityStateFromJSON returns nothing, while decodeActivityState logs and
 * returns a fresh default. Encoding writes the same members with a JsonWriter, in the same key
 * order, and writes the optional buttons and the rewards object only when they are present. Each
 * object's keys are looked up once with fields(keys), and each result is read by that key's
 * position in the keys array.
 */
#include "liveactivity/model/activity_state_json.hpp"

#include <array>
#include <utility>

#include "platform/foundation/core/json_writer.hpp"
#include "platform/foundation/core/nslog.hpp"

namespace tarn {
namespace {

using foundation::JsonValue;
using Member = std::optional<JsonValue>;

// Member rules. A required member fails when missing, null or of the wrong kind; an optional one is
// absent when missing or null and fails when present with the wrong kind. Each helper answers
// whether the member decoded.

bool readText(const Member& member, std::string& out) {
    // A missing member fails here, before its kind is looked at.
    if (!member) return false;
    const auto text = member->string();
    if (!text) return false;
    out.assign(*text);
    return true;
}

// When the member holds a text, the text is taken and the call succeeds. Otherwise `out` is
// cleared, and the call succeeds only for a missing or null member. For example, {"finish_label":
// 3} leaves `out` empty and returns false.
bool readOptionalText(const Member& member, std::optional<std::string>& out) {
    if (member) {
        if (const auto text = member->string()) {
            out.emplace(*text);
            return true;
        }
    }
    out.reset();
    return !member || member->isNull();
}

// int64() decides what counts as an integer. When it yields nothing the member fails, and `out`
// keeps its previous value.
bool readInteger(const Member& member, std::int64_t& out) {
    if (!member) return false;
    const auto value = member->int64();
    if (!value) return false;
    out = *value;
    return true;
}

// Entries are decoded into their place in the document: each text is copied once, from the
// reader's buffer, and moved at most once more (a button is built from its three texts).

bool readSeries(const Member& member, SeriesEntry& series) {
    // Writes straight into the state's series, so members decoded before a failing one stay
    // written. The && chain stops at the first key, in array order, that does not decode.
    static constexpr std::array<std::string_view, 5> keys = {"title", "cover", "nextReleaseTs", "episodeId",
                                                             "seriesId"};
    if (!member) return false;
    const auto object = member->object();
    if (!object) return false;
    const auto members = object->fields(keys);
    return readText(members[0], series.title) && readText(members[1], series.cover) &&
           readInteger(members[2], series.nextReleaseTs) && readInteger(members[3], series.episodeId) &&
           readText(members[4], series.seriesId);
}

bool readOptionalButton(const Member& member, std::optional<ButtonEntry>& button) {
    static constexpr std::array<std::string_view, 3> keys = {"finish_label", "label", "link"};
    // The button is reset first, so a missing or null member leaves it absent rather than holding
    // the value it had in the default state.
    button.reset();
    const auto object = member ? member->object() : std::nullopt;
    // A present member that is not an object, such as a string, fails.
    if (!object) return !member || member->isNull();
    const auto members = object->fields(keys);
    std::optional<std::string> finishLabel;
    std::string label;
    std::string link;
    // The three texts are read into locals, so a button is emplaced only when all of them decoded.
    if (!readOptionalText(members[0], finishLabel) || !readText(members[1], label) || !readText(members[2], link)) {
        return false;
    }
    button.emplace(std::move(finishLabel), std::move(label), std::move(link));
    return true;
}

// All six translation texts are required, and each one is read with the same rules as the series
// texts.
bool readTranslation(const Member& member, TranslationKeys& translation) {
    static constexpr std::array<std::string_view, 6> keys = {"chapter_id", "next_chapter_in", "unlocked",
                                                             "unlocks_in", "next_chapter",    "read"};
    if (!member) return false;
    const auto object = member->object();
    if (!object) return false;
    const auto members = object->fields(keys);
    return readText(members[0], translation.chapter_id) && readText(members[1], translation.next_chapter_in) &&
           readText(members[2], translation.unlocked) && readText(members[3], translation.unlocks_in) &&
           readText(members[4], translation.next_chapter) && readText(members[5], translation.read);
}

bool readOptionalRewardsTranslation(const Member& member, std::optional<RewardsTranslationKeys>& rewards) {
    static constexpr std::array<std::string_view, 6> keys = {
        "rewards_chapters",       "rewards_wait_time", "rewards_end",
        "rewards_operation_name", "rewards_remaining", "rewards_time_over"};
    rewards.reset();
    const auto object = member ? member->object() : std::nullopt;
    if (!object) return !member || member->isNull();
    const auto members = object->fields(keys);
    // Absent texts, not the defaults: decoding never fills a gap.
    RewardsTranslationKeys& r =
        rewards.emplace(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    // Unlike a button, the rewards object is emplaced before its texts are read. A failing text
    // therefore returns false while rewards holds a partly filled value.
    return readOptionalText(members[0], r.rewards_chapters) && readOptionalText(members[1], r.rewards_wait_time) &&
           readOptionalText(members[2], r.rewards_end) && readOptionalText(members[3], r.rewards_operation_name) &&
           readOptionalText(members[4], r.rewards_remaining) && readOptionalText(members[5], r.rewards_time_over);
}

}  // namespace

// Fills an existing state in place. Once read succeeds, each member named in keys has been
// overwritten or reset from the JSON, so none of the defaults shows through.
struct ActivityStateDecoding {
    // Members in declaration order; the first that fails ends the decoding, and `state` is then not
    // a document to use.
    static bool read(const JsonValue& value, ActivityState& state) {
        static constexpr std::array<std::string_view, 7> keys = {
            "type",        "series", "continueButton",    "unlockedButton", "startAnotherStoryButton",
            "translation", "rewardsTranslation"};
        const auto object = value.object();
        if (!object) return false;
        const auto members = object->fields(keys);

        // "type" must be a string that activityTypeFromRawValue recognises. An unknown name fails
        // before anything in the state is written.
        if (!members[0]) return false;
        const auto typeText = members[0]->string();
        if (!typeText) return false;
        const auto type = activityTypeFromRawValue(*typeText);
        if (!type) return false;
        state.type_ = *type;
        return readSeries(members[1], state.series_) && readOptionalButton(members[2], state.continueButton) &&
               readOptionalButton(members[3], state.unlockedButton) &&
               readOptionalButton(members[4], state.startAnotherStoryButton) &&
               readTranslation(members[5], state.translation) &&
               readOptionalRewardsTranslation(members[6], state.rewardsTranslation);
    }
};

namespace {

// An absent button writes nothing, not even its key. When it is present, finish_label is written
// only if set, while label and link are always written.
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

// The state is dropped whole on failure, so the caller never sees a partly decoded one.
std::optional<ActivityState> activityStateFromJSON(const JsonValue& value) {
    std::optional<ActivityState> state = defaultActivityState();
    if (!ActivityStateDecoding::read(value, *state)) state.reset();
    return state;
}

ActivityState decodeActivityState(std::string_view json) {
    ActivityState state = defaultActivityState();  // returned in place
    const auto document = foundation::JsonDocument::parse(json);
    // A parse failure and a decode failure take the same path: one log line, then a fresh default
    // replaces whatever read had written.
    if (!document || !ActivityStateDecoding::read(document.value().root(), state)) {
        foundation::NSLog("Error: Failed to decode ActivityState from JSON string.");
        state = defaultActivityState();
    }
    return state;
}

std::string encodeActivityState(const ActivityState& state) {
    // A platform text is always Unicode; bytes that are not are written as U+FFFD, never dropped.
    foundation::JsonWriter writer(foundation::JsonWriter::InvalidUtf8::replace);
    writer.beginObject();
    // The type is written as its raw value, the form that activityTypeFromRawValue reads back.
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

    // The rewards object is left out entirely when absent. When present, each text is written only
    // if set, so a rewards object with no texts encodes as {}.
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
    // finish() consumes the writer, so it comes last, after the closing endObject.
    return std::move(writer).finish();
}

}  // namespace tarn
