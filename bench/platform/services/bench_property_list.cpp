// Reading an update manifest (the property-list reader with the 64 KB manifest cap) for the
// largest and most hostile files the cap lets in, against an ordinary manifest (the floor) and
// against reading the same bytes only. The peak resident memory of each case is reported above the
// level just before it, sampled every millisecond.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <variant>

#include "bench/support/peak_resident_sampler.hpp"
#include "platform/foundation/files/property_list.hpp"
#include "platform/foundation/files/small_file.hpp"
#include "tests/support/binary_plist.hpp"
#include "tests/support/hostile_property_lists.hpp"

namespace {

namespace fs = std::filesystem;
using tarn::testing::BinaryPlist;

constexpr std::size_t kManifestCap = 64 * 1024;

std::string ordinaryManifest() {
    return tarn::testing::xmlPropertyList(
        "<dict><key>label</key><string>v42</string><key>bundle</key><string>main.jsbundle</string>"
        "<key>sha256</key><string>" + std::string(64, 'a') + "</string><key>installedAt</key><integer>1765432100000"
        "</integer></dict>");
}

// The most nodes a binary list under the cap holds without sharing: empty texts, each taking one
// byte, a two-byte offset and a two-byte reference.
std::string unsharedBinary() {
    BinaryPlist plist(2);
    const auto top = plist.reserve();
    std::vector<BinaryPlist::Ref> items;
    while (8 + items.size() * 5 + 40 < kManifestCap - 32) items.push_back(plist.ascii(""));
    plist.setArray(top, items);
    return plist.bytes();
}

// The largest expansion the node budget lets through: one text referred to 32,767 times.
std::string sharedAtTheBudget() {
    BinaryPlist plist(1);
    const auto top = plist.reserve();
    const auto text = plist.ascii("shared");
    plist.setArray(top, std::vector<BinaryPlist::Ref>(32767, text));
    return plist.bytes();
}

std::string xmlFullOfTrue() {
    std::string items;
    while (items.size() + 7 < kManifestCap - 120) items += "<true/>";
    return tarn::testing::xmlPropertyList("<array>" + items + "</array>");
}

struct Case {
    const char* name;
    std::function<std::string()> bytes;
    bool read;  // false: refused
};

const Case cases[] = {
    {"ordinary_manifest", ordinaryManifest, true},
    {"unshared_binary_64k", unsharedBinary, true},
    {"shared_at_node_budget", sharedAtTheBudget, true},
    {"xml_64k_of_true", xmlFullOfTrue, true},
    {"xml_nested_512", [] { return tarn::testing::nestedXml(512); }, true},
    {"binary_40_arrays_each_twice", [] { return tarn::testing::sharedReferences(); }, false},
    {"binary_nested_12000", [] { return tarn::testing::nestedBinary(12'000); }, false},
};

fs::path writeCase(const Case& c) {
    const fs::path file = fs::temp_directory_path() / ("tarn-bench-plist-" + std::to_string(::getpid()) + "-" + c.name);
    std::ofstream(file, std::ios::binary) << c.bytes();
    return file;
}

void readPropertyList(benchmark::State& state, const Case& c) {
    const fs::path file = writeCase(c);
    const auto before = tarn::testing::residentBytes();
    tarn::testing::PeakResidentSampler sampler;
    for (auto _ : state) {
        auto value = foundation::readPropertyListFile(file, kManifestCap);
        if (value.ok() != c.read) state.SkipWithError(value ? "read" : value.error().message.c_str());
        benchmark::DoNotOptimize(value);
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
    state.counters["peak_MiB_above_start"] = static_cast<double>(sampler.peak() - std::min(sampler.peak(), before)) / (1 << 20);
    fs::remove(file);
}

// The floor: the same file's bytes read and nothing built.
void readBytesOnly(benchmark::State& state, const Case& c) {
    const fs::path file = writeCase(c);
    for (auto _ : state) {
        auto bytes = foundation::readSmallFile(file, kManifestCap);
        benchmark::DoNotOptimize(bytes);
    }
    fs::remove(file);
}

const bool registered = [] {
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark((std::string("read_property_list/") + c.name).c_str(), readPropertyList, c)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("read_bytes_only/") + c.name).c_str(), readBytesOnly, c)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
