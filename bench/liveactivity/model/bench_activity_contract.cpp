// decodeActivityState and encodeResponse against RapidJSON (with and without UTF-8 validation) and
// nlohmann-json decoding the same documents into the same structs by the same rules. A counting
// operator new reports heap allocations per call; for our decoder they should equal the number of
// member texts too long for a string's own storage (the "longTexts" counter).

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <nlohmann/json.hpp>

#include "liveactivity/model/activity_state_json.hpp"
#include "liveactivity/model/result_documents.hpp"

// --- Counting allocations --------------------------------------------------------------------

// GCC sees malloc paired with operator delete across inlining and warns; the pair below matches.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Shared by all threads. Relaxed order is enough because the counter is only read between timed
// loops, as before and after totals.
std::atomic<long> allocationCount{0};
}

// Replaces the program-wide operator new, so allocations from every library in the process are
// counted, including the default array form, which calls this one. A zero-size request asks malloc
// for one byte, so a successful allocation is never a null pointer that would throw.
void* operator new(std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Both deletes use free to match the malloc above; the sized form ignores the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tarn {
namespace {

// --- Documents -------------------------------------------------------------------------------

const std::string document1k =
    R"({"type":"rewards",)"
    R"("series":{"title":"The Lighthouse Keeper's Daughter","cover":"9f2c41d0-lighthouse-keepers-daughter-cover.jpg",)"
    R"("nextReleaseTs":1765432100000,"episodeId":48,"seriesId":"series-6a1f0c2e-lighthouse"},)"
    R"("continueButton":{"finish_label":"Read chapter 48 now","label":"Continue reading",)"
    R"("link":"tarn://series/series-6a1f0c2e-lighthouse/episode/48?source=live_activity"},)"
    R"("unlockedButton":{"label":"Read now","link":"tarn://series/series-6a1f0c2e-lighthouse/episode/48"},)"
    R"("startAnotherStoryButton":{"label":"Start another story","link":"tarn://discover?source=live_activity"},)"
    R"("translation":{"chapter_id":"Chapter 48","next_chapter_in":"Next chapter in","unlocked":"Unlocked",)"
    R"("unlocks_in":"Unlocks in","next_chapter":"Next chapter","read":"Read"},)"
    R"("rewardsTranslation":{"rewards_chapters":"Read 1 chapter in","rewards_wait_time":"24h","rewards_end":"to get a",)"
    R"("rewards_operation_name":"bonus reward","rewards_remaining":"Remaining","rewards_time_over":"Time is over"}})";

// The same members with longer texts, as a translated document with tracking links would carry,
// and a block of metadata under a key the decoder does not read.
std::string document4k() {
    // The type is "countdown". The meta object, which the decoders skip, holds 40 experiment
    // entries with ids exp-1000 to exp-1039, so every parser has more to read past.
    std::string text =
        R"({"type":"countdown","meta":{"campaign":"winter-reading-2026","experiments":[)";
    for (int i = 0; i < 40; ++i) {
        if (i) text += ",";
        text += R"({"id":"exp-)" + std::to_string(1000 + i) + R"(","variant":"b","weight":0.25,"active":true})";
    }
    text += R"(],"note":"Die Geschichte geht weiter \u2014 bald verf\u00fcgbar"},)"
            R"("series":{"title":"Die Tochter des Leuchtturmw\u00e4rters \u2014 Staffel 2: Das Licht hinter dem Nebel",)"
            R"("cover":"9f2c41d0-7e3b-4c55-8a21-lighthouse-keepers-daughter-season-2-cover-1242x1242.jpg",)"
            R"("nextReleaseTs":1765432100000,"episodeId":148,"seriesId":"series-6a1f0c2e-9d4b-4f0a-b7c3-lighthouse"},)"
            R"("continueButton":{"finish_label":"Kapitel 148 jetzt lesen","label":"Weiterlesen, wo du aufgeh\u00f6rt hast",)"
            R"("link":"tarn://series/series-6a1f0c2e-9d4b-4f0a-b7c3-lighthouse/episode/148?source=live_activity&utm_campaign=winter-reading-2026&utm_medium=lock_screen"},)"
            R"("unlockedButton":{"finish_label":"Jetzt freigeschaltet","label":"Jetzt lesen",)"
            R"("link":"tarn://series/series-6a1f0c2e-9d4b-4f0a-b7c3-lighthouse/episode/148?source=live_activity&utm_medium=dynamic_island"},)"
            R"("startAnotherStoryButton":{"label":"Eine andere Geschichte beginnen",)"
            R"("link":"tarn://discover?source=live_activity&utm_campaign=winter-reading-2026&utm_medium=lock_screen&shelf=recommended"},)"
            R"("translation":{"chapter_id":"Kapitel 148: Das Licht hinter dem Nebel","next_chapter_in":"N\u00e4chstes Kapitel in",)"
            R"("unlocked":"Freigeschaltet","unlocks_in":"Wird freigeschaltet in","next_chapter":"N\u00e4chstes Kapitel","read":"Lesen"},)"
            R"("rewardsTranslation":{"rewards_chapters":"Lies 1 Kapitel innerhalb von","rewards_wait_time":"24 Stunden",)"
            R"("rewards_end":"um eine Belohnung zu erhalten","rewards_operation_name":"Bonus-Belohnung",)"
            R"("rewards_remaining":"Verbleibend","rewards_time_over":"Die Zeit ist abgelaufen"}})";
    return text;
}

// Counts the decoded texts longer than 15 bytes, the bound this counter uses for a string's own
// storage. For example, "Read now" (8 bytes) adds 0 and "Continue reading" (16 bytes) adds 1. The
// two integers of the series are not texts and are not counted.
long longTexts(const ActivityState& state) {
    long count = 0;
    const auto text = [&](const std::string& s) { count += s.size() > 15; };
    const auto optionalText = [&](const std::optional<std::string>& s) { if (s) text(*s); };
    // An absent button adds nothing. finish_label counts only when present; label and link always
    // count.
    const auto button = [&](const std::optional<ButtonEntry>& b) {
        if (!b) return;
        optionalText(b->finish_label());
        text(b->label());
        text(b->link());
    };
    text(state.series().title);
    text(state.series().cover);
    text(state.series().seriesId);
    button(state.continueButton);
    button(state.unlockedButton);
    button(state.startAnotherStoryButton);
    const auto& t = state.translation;
    // All six translation texts are always present in the struct, and each is counted.
    for (const auto* s : {&t.chapter_id, &t.next_chapter_in, &t.unlocked, &t.unlocks_in, &t.next_chapter, &t.read}) {
        text(*s);
    }
    // The rewards block and each of its six texts are optional, so only the present ones count.
    if (const auto& r = state.rewardsTranslation) {
        for (const auto* s : {&r->rewards_chapters, &r->rewards_wait_time, &r->rewards_end, &r->rewards_operation_name,
                              &r->rewards_remaining, &r->rewards_time_over}) {
            optionalText(*s);
        }
    }
    return count;
}

// --- The peers, by the same member rules -----------------------------------------------------

struct Failed {};

// What a peer library offers for one value; the member rules below are written once over it.
struct RapidJsonApi {
    using Value = rapidjson::Value;
    // Returns null for a missing key, so callers can tell absence apart from a JSON null.
    static const Value* member(const Value& object, const char* key) {
        const auto it = object.FindMember(key);
        return it == object.MemberEnd() ? nullptr : &it->value;
    }
    static bool isNull(const Value& v) { return v.IsNull(); }
    static bool isObject(const Value& v) { return v.IsObject(); }
    // Copied with the stored length, so a text with an embedded NUL keeps its full length.
    static std::optional<std::string> text(const Value& v) {
        if (!v.IsString()) return std::nullopt;
        return std::string(v.GetString(), v.GetStringLength());
    }
    // A value that fits int64 is taken as it is, and a double only when it is whole. An unsigned
    // value above INT64_MAX is neither and gives nullopt.
    static std::optional<std::int64_t> integer(const Value& v) {
        if (v.IsInt64()) return v.GetInt64();
        if (v.IsDouble()) return wholeNumber(v.GetDouble());
        return std::nullopt;
    }
    static std::optional<std::int64_t> wholeNumber(double d) {
        // 1.5 is refused and 48.0 gives 48. Magnitudes from 9.2e18 up are refused so the cast
        // stays inside the int64 range. NaN fails the first test because it never equals itself,
        // and infinity fails the second.
        if (std::trunc(d) != d || std::fabs(d) >= 9.2e18) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
};

struct NlohmannApi {
    using Value = nlohmann::json;
    static const Value* member(const Value& object, const char* key) {
        const auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }
    static bool isNull(const Value& v) { return v.is_null(); }
    static bool isObject(const Value& v) { return v.is_object(); }
    static std::optional<std::string> text(const Value& v) {
        if (!v.is_string()) return std::nullopt;
        return v.get<std::string>();
    }
    static std::optional<std::int64_t> integer(const Value& v) {
        // Unsigned is checked first because nlohmann's integer test is also true for unsigned
        // numbers. Values above INT64_MAX are refused, matching the RapidJSON side.
        if (v.is_number_unsigned()) {
            if (v.get<std::uint64_t>() > INT64_MAX) return std::nullopt;
            return static_cast<std::int64_t>(v.get<std::uint64_t>());
        }
        if (v.is_number_integer()) return v.get<std::int64_t>();
        // Floats go through the same whole-number rule, so both peers accept and refuse the same
        // numbers.
        if (v.is_number_float()) return RapidJsonApi::wholeNumber(v.get<double>());
        return std::nullopt;
    }
};

// Writes the member rules once for both peers. Any breach of a rule throws Failed, which the
// callers turn into defaultActivityState.
template <typename Api>
struct PeerDecoder {
    using Value = typename Api::Value;

    // A required text: a missing member or a non-string throws.
    static std::string text(const Value& object, const char* key) {
        const Value* v = Api::member(object, key);
        if (!v) throw Failed{};
        auto t = Api::text(*v);
        if (!t) throw Failed{};
        return std::move(*t);
    }
    // Missing and null both mean absent; any other non-string still throws.
    static std::optional<std::string> optionalText(const Value& object, const char* key) {
        const Value* v = Api::member(object, key);
        if (!v || Api::isNull(*v)) return std::nullopt;
        auto t = Api::text(*v);
        if (!t) throw Failed{};
        return t;
    }
    static std::int64_t integer(const Value& object, const char* key) {
        const Value* v = Api::member(object, key);
        if (!v) throw Failed{};
        const auto i = Api::integer(*v);
        if (!i) throw Failed{};
        return *i;
    }
    // Takes a pointer, so a missing member (null) and a non-object fail the same way.
    static const Value& object(const Value* v) {
        if (!v || !Api::isObject(*v)) throw Failed{};
        return *v;
    }
    // A null or missing button is absent. A present one must be an object with a label and a link,
    // with finish_label optional.
    static std::optional<ButtonEntry> button(const Value& root, const char* key) {
        const Value* v = Api::member(root, key);
        if (!v || Api::isNull(*v)) return std::nullopt;
        const Value& o = object(v);
        return ButtonEntry(optionalText(o, "finish_label"), text(o, "label"), text(o, "link"));
    }

    static ActivityState decode(const Value& document) {
        const Value& root = object(&document);
        // A type text that activityTypeFromRawValue does not map fails the whole decode, not just
        // this member.
        const auto type = activityTypeFromRawValue(text(root, "type"));
        if (!type) throw Failed{};
        // Series and translation are required objects with every member required, and their
        // numbers go through the integer rule.
        const Value& s = object(Api::member(root, "series"));
        SeriesEntry series{text(s, "title"), text(s, "cover"), integer(s, "nextReleaseTs"), integer(s, "episodeId"),
                           text(s, "seriesId")};
        auto continueButton = button(root, "continueButton");
        auto unlockedButton = button(root, "unlockedButton");
        auto startAnotherStoryButton = button(root, "startAnotherStoryButton");
        const Value& t = object(Api::member(root, "translation"));
        TranslationKeys translation{text(t, "chapter_id"), text(t, "next_chapter_in"), text(t, "unlocked"),
                                    text(t, "unlocks_in"),  text(t, "next_chapter"),    text(t, "read")};
        std::optional<RewardsTranslationKeys> rewards;
        // A null rewardsTranslation counts as absent, like a missing one. A present one must be an
        // object, and each of its six texts is optional.
        if (const Value* r = Api::member(root, "rewardsTranslation"); r && !Api::isNull(*r)) {
            const Value& o = object(r);
            rewards.emplace(optionalText(o, "rewards_chapters"), optionalText(o, "rewards_wait_time"),
                            optionalText(o, "rewards_end"), optionalText(o, "rewards_operation_name"),
                            optionalText(o, "rewards_remaining"), optionalText(o, "rewards_time_over"));
        }
        return ActivityState(*type, std::move(series), std::move(continueButton), std::move(unlockedButton),
                             std::move(startAnotherStoryButton), std::move(translation), std::move(rewards));
    }
};

template <unsigned flags>
ActivityState decodeWithRapidJson(const std::string& json) {
    // The flags choose whether RapidJSON validates UTF-8 while parsing. A parse error and a rule
    // breach both end in defaultActivityState.
    try {
        rapidjson::Document document;
        document.Parse<flags>(json.data(), json.size());
        if (document.HasParseError()) throw Failed{};
        return PeerDecoder<RapidJsonApi>::decode(document);
    } catch (const Failed&) {
        return defaultActivityState();
    }
}

ActivityState decodeWithNlohmann(const std::string& json) {
    try {
        // The no-exceptions parse returns a discarded value on bad JSON instead of throwing.
        const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
        if (document.is_discarded()) throw Failed{};
        return PeerDecoder<NlohmannApi>::decode(document);
    } catch (const Failed&) {
        return defaultActivityState();
    }
}

// --- Benchmarks ------------------------------------------------------------------------------

template <typename Decode>
void runDecode(benchmark::State& state, const std::string& document, Decode decode) {
    // A reference equal to defaultActivityState means our own decoder failed on the document.
    // That, or any disagreement from the peer, skips the benchmark, so only decoders that read the
    // document alike are timed.
    const ActivityState reference = decodeActivityState(document);
    if (reference == defaultActivityState() || !(decode(document) == reference)) {
        state.SkipWithError("the decoder does not read the document as decodeActivityState does");
        return;
    }
    decode(document);  // warm the reader's per-thread buffers
    // Counting starts after the warm-up, so the allocs counter gets only the allocations made
    // during the timed loop, divided by its iterations.
    const long before = allocationCount.load(std::memory_order_relaxed);
    for (auto _ : state) {
        ActivityState decoded = decode(document);
        benchmark::DoNotOptimize(decoded);
    }
    const long allocations = allocationCount.load(std::memory_order_relaxed) - before;
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    // Taken from the reference, so each decoder's allocs can be read against the same count of
    // long texts.
    state.counters["longTexts"] = static_cast<double>(longTexts(reference));
    state.counters["documentBytes"] = static_cast<double>(document.size());
    // Gives throughput as iterations times document size; for example, 1,000 iterations of a
    // 1,000-byte document report 1,000,000 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}

// The large document is built once, on first use, and any size other than 1 selects it.
const std::string& document(int size) {
    static const std::string large = document4k();
    return size == 1 ? document1k : large;
}

void BM_Decode_Tarn(benchmark::State& state) {
    runDecode(state, document(static_cast<int>(state.range(0))), [](const std::string& t) { return decodeActivityState(t); });
}
void BM_Decode_RapidJSON_Validating(benchmark::State& state) {
    runDecode(state, document(static_cast<int>(state.range(0))), decodeWithRapidJson<rapidjson::kParseValidateEncodingFlag>);
}
void BM_Decode_RapidJSON_NoValidation(benchmark::State& state) {
    runDecode(state, document(static_cast<int>(state.range(0))), decodeWithRapidJson<rapidjson::kParseDefaultFlags>);
}
void BM_Decode_Nlohmann(benchmark::State& state) {
    runDecode(state, document(static_cast<int>(state.range(0))), decodeWithNlohmann);
}

// Argument 1: the 1 KB document; 4: the 4 KB one.
BENCHMARK(BM_Decode_Tarn)->Arg(1)->Arg(4);
BENCHMARK(BM_Decode_RapidJSON_Validating)->Arg(1)->Arg(4);
BENCHMARK(BM_Decode_RapidJSON_NoValidation)->Arg(1)->Arg(4);
BENCHMARK(BM_Decode_Nlohmann)->Arg(1)->Arg(4);

// The start result: an id, no value in the second member, and status done. The peers below write
// the id and statusCode from it.
const ActivityResponse startResult{"8C4B5A1E-93F2-4D7A-B0C6-2E9F71D3A845", std::nullopt, StatusCode::done};

void BM_EncodeResponse_Tarn(benchmark::State& state) {
    // Allocations are measured only for our encoder; the peer encoder benchmarks report time only.
    const long before = allocationCount.load(std::memory_order_relaxed);
    for (auto _ : state) {
        std::string text = encodeResponse(startResult);
        benchmark::DoNotOptimize(text);
    }
    state.counters["allocs"] = static_cast<double>(allocationCount.load() - before) / static_cast<double>(state.iterations());
}

// The peers write the same object; neither escapes "/", which the start result does not contain.
void BM_EncodeResponse_RapidJSON(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh buffer and writer each iteration, so each peer builds its text from nothing,
        // just as encodeResponse returns a new string.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        writer.Key("id");
        writer.String(startResult.id->data(), static_cast<rapidjson::SizeType>(startResult.id->size()));
        writer.Key("statusCode");
        writer.Int64(*startResult.statusCode);
        writer.EndObject();
        std::string text(buffer.GetString(), buffer.GetSize());
        benchmark::DoNotOptimize(text);
    }
}

void BM_EncodeResponse_Nlohmann(benchmark::State& state) {
    for (auto _ : state) {
        // ordered_json keeps insertion order, so the output has id before statusCode, as the
        // RapidJSON writer does.
        nlohmann::ordered_json object;
        object["id"] = *startResult.id;
        object["statusCode"] = *startResult.statusCode;
        std::string text = object.dump();
        benchmark::DoNotOptimize(text);
    }
}

BENCHMARK(BM_EncodeResponse_Tarn);
BENCHMARK(BM_EncodeResponse_RapidJSON);
BENCHMARK(BM_EncodeResponse_Nlohmann);

}  // namespace
}  // namespace tarn

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
