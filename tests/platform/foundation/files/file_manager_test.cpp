/*
 * Tests FileManager's app-group containers and its move and existence checks. A container is
 * granted only when the entitlements file in the main bundle lists the exact group identifier
 * under the application-groups key. It is then created owner-only at <device
 * home>/AppGroups/<identifier>. Only temporaryItemsDirectoryInDirectory makes the temporary-items
 * folder inside a container, and calling it deletes items there untouched for over a day; a plain
 * container lookup does neither. moveItemAtURL returns nullopt on success and an error object,
 * never a replacement, when something is already at the destination.
 */
#include "platform/foundation/files/file_manager.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/device/device_context.hpp"
#include "platform/foundation/files/bundle.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/binary_plist.hpp"

namespace foundation {
namespace {

using namespace std::string_literals;
using tarn::testing::TempDir;

// Streaming a std::string writes all of its bytes, embedded NULs included, which the NUL cases
// below depend on.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the whole file back, to check that a move neither lost nor overwrote content.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Wraps the given <string> entries in a minimal XML property list whose only key holds the
// application-groups array.
std::string entitlements(const std::string& groupEntries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>com.apple.security.application-groups</key><array>" +
           groupEntries + "</array></dict></plist>\n";
}

// Binary entitlements whose groups array sits under `key`.
std::string binaryEntitlements(const std::string& key) {
    // The key is a std::string, so it may carry an embedded NUL into the binary plist.
    tarn::testing::BinaryPlist plist;
    const auto top = plist.reserve();
    // One dict holding the given key, mapped to a one-element array of the group.
    plist.setDict(top, {{plist.ascii(key), plist.array({plist.ascii("group.app.tarn")})}});
    return plist.bytes();
}

// A device of the test's own, with its own home and main bundle.
class AppGroupContainer : public testing::Test {
protected:
    // The bundle and home get separate subfolders, so tests can check that nothing appears under
    // home().
    void SetUp() override {
        std::filesystem::create_directories(bundle());
        std::filesystem::create_directories(home());
        Bundle::main().setResourcePath(bundle());
        setDeviceHome(home());
    }
    std::filesystem::path bundle() const { return folder_.path() / "bundle"; }
    std::filesystem::path home() const { return folder_.path() / "home"; }
    // Replaces the bundle's entitlements file with one listing the given group entries.
    void entitle(const std::string& groupEntries) { writeFile(bundle() / "Tarn.entitlements", entitlements(groupEntries)); }

    // Declared before folder_, so the folder is removed before the device context ends.
    device::ScopedDeviceContext device_;
    TempDir folder_;
};

TEST_F(AppGroupContainer, IsCreatedPrivateOnFirstUseWhenEntitled) {
    entitle("<string>group.other</string><string>group.app.tarn</string>");
    // The wanted identifier is second in the list, so the lookup must check every entry, not only
    // the first.
    const auto url = FileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier("group.app.tarn");
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->isFileURL());
    EXPECT_TRUE(url->hasDirectoryPath());
    // The container lives at home / AppGroups / identifier.
    const auto expected = home() / "AppGroups" / "group.app.tarn";
    EXPECT_EQ(url->path(), expected.string());
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    // 0700, matching the device home.
    EXPECT_EQ(std::filesystem::status(expected).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // Readers look the container up too: its temporary-items folder is the download path's to make.
    EXPECT_FALSE(std::filesystem::exists(expected / kTemporaryItemsFolderName));

    // Asked again, the same folder, with what it holds.
    writeFile(expected / "cover.jpg", "x");
    // A second lookup returns an equal URL and leaves the existing content alone.
    const auto again = FileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier("group.app.tarn");
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *url);
    EXPECT_EQ(readFile(expected / "cover.jpg"), "x");
}

TEST_F(AppGroupContainer, ClearsTemporaryItemsAbandonedForADay) {
    entitle("<string>group.app.tarn</string>");
    const auto container = FileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier("group.app.tarn");
    ASSERT_TRUE(container);
    // This call makes the temporary-items folder that the lookup above left out.
    ASSERT_TRUE(FileManager::defaultManager().temporaryItemsDirectoryInDirectory(*container));
    const auto items = std::filesystem::path(container->path()) / kTemporaryItemsFolderName;
    writeFile(items / "Download_old.tmp", "partial");
    writeFile(items / "Download_new.tmp", "in progress");
    // Backdates the old file by 25 hours, past the one-day threshold; the new file keeps its
    // current time.
    std::filesystem::last_write_time(items / "Download_old.tmp",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(25));
    // Looking the container up (as the widget does to read a cover) clears nothing.
    ASSERT_TRUE(FileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier("group.app.tarn"));
    EXPECT_TRUE(std::filesystem::exists(items / "Download_old.tmp"));

    // Asking for the folder again sweeps it: the backdated file is deleted and the fresh one kept.
    const auto again = FileManager::defaultManager().temporaryItemsDirectoryInDirectory(*container);
    ASSERT_TRUE(again);
    EXPECT_EQ(again.value().path(), items.string());
    EXPECT_FALSE(std::filesystem::exists(items / "Download_old.tmp"));
    EXPECT_TRUE(std::filesystem::exists(items / "Download_new.tmp"));
}

TEST_F(AppGroupContainer, TheShippedEntitlementsListTheAppGroup) {
    // Overrides SetUp's bundle with the shipped resources, while the device home from SetUp still
    // applies.
    Bundle::main().setResourcePath(TARN_SOURCE_DIR "/resources");
    EXPECT_TRUE(FileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier("group.app.tarn"));
    // A group not listed in the shipped file is refused.
    EXPECT_FALSE(FileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier("group.other"));
}

struct NoContainerCase {
    const char* name;
    std::optional<std::string> entitlementsFile;  // nothing: no file in the bundle
    std::string groupIdentifier;
};

// Builds on AppGroupContainer, so each case has its own bundle and home.
class NoContainer : public AppGroupContainer, public testing::WithParamInterface<NoContainerCase> {};

TEST_P(NoContainer, WithoutTheEntitlementOrForAnUnsafeName) {
    const auto& c = GetParam();
    // With no file written, the bundle has no entitlements at all.
    if (c.entitlementsFile) {
        writeFile(bundle() / "Tarn.entitlements", *c.entitlementsFile);
    }
    EXPECT_FALSE(FileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier(c.groupIdentifier));
    // A refused group must not even create the AppGroups parent folder.
    EXPECT_FALSE(std::filesystem::exists(home() / "AppGroups")) << "nothing is created for a refused group";
    // "escaped" sits beside home(): home()/AppGroups/../../escaped resolves to folder/escaped. So
    // this checks that the unsafe name was never joined and created.
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "escaped"));
}

// Two kinds of refusal are covered. In the first, the entitlements do not list the exact
// identifier: no file, another group, a longer name, not a plist, a NUL inside, or no array. In
// the second, the name is no single safe path component (".", "..", empty, or containing a slash)
// even when listed. The s-suffixed literals keep their embedded NUL, which a plain literal would
// cut off.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoContainer,
    testing::Values(
        NoContainerCase{"NoEntitlementsFile", std::nullopt, "group.app.tarn"},
        NoContainerCase{"NotListed", entitlements("<string>group.other</string>"), "group.app.tarn"},
        NoContainerCase{"PrefixIsNotEnough", entitlements("<string>group.app.tarn.x</string>"), "group.app.tarn"},
        NoContainerCase{"NotAPropertyList", std::string("not a plist"), "group.app.tarn"},
        // A NUL inside the file refuses it whole: the text before the NUL is no entitlement.
        NoContainerCase{"NulInListedGroup", entitlements("<string>group.app.tarn\0x</string>"s), "group.app.tarn"},
        NoContainerCase{"NulInBinaryEntitlementKey", binaryEntitlements("com.apple.security.application-groups\0x"s),
                        "group.app.tarn"},
        NoContainerCase{"ArrayMissing", std::string("<plist version=\"1.0\"><dict/></plist>"), "group.app.tarn"},
        NoContainerCase{"DotDotEvenIfListed", entitlements("<string>..</string>"), ".."},
        NoContainerCase{"DotEvenIfListed", entitlements("<string>.</string>"), "."},
        NoContainerCase{"EmptyEvenIfListed", entitlements("<string></string>"), ""},
        NoContainerCase{"SlashEvenIfListed", entitlements("<string>../../escaped</string>"), "../../escaped"}),
    [](const testing::TestParamInfo<NoContainerCase>& param) { return param.param.name; });

TEST_F(AppGroupContainer, NoneWithoutADeviceHome) {
    entitle("<string>group.app.tarn</string>");
    // An empty path clears the device home, leaving nowhere to put a container.
    setDeviceHome({});
    EXPECT_FALSE(FileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier("group.app.tarn"));
}

class MoveItem : public testing::Test {
protected:
    // A file URL for a name inside the test's temporary folder.
    URL fileURL(const std::string& name) const { return URL::fileURLWithPath(folder_.path() / name); }
    FileManager& files() { return FileManager::defaultManager(); }
    TempDir folder_;
};

TEST_F(MoveItem, MovesIntoAFreeName) {
    writeFile(folder_.path() / "download.tmp", "body");
    // Success is reported as a nullopt error.
    EXPECT_EQ(files().moveItemAtURL(fileURL("download.tmp"), fileURL("cover.jpg")), std::nullopt);
    EXPECT_EQ(readFile(folder_.path() / "cover.jpg"), "body");
    EXPECT_FALSE(files().fileExistsAtPath((folder_.path() / "download.tmp").string()));
}

TEST_F(MoveItem, NeverReplacesAnExistingItem) {
    writeFile(folder_.path() / "download.tmp", "new");
    writeFile(folder_.path() / "cover.jpg", "old");
    const auto error = files().moveItemAtURL(fileURL("download.tmp"), fileURL("cover.jpg"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, NSCocoaErrorDomain);
    EXPECT_EQ(error->code, 516);
    // The message quotes the source's file name and the destination's folder name (the temporary
    // folder's last component), not full paths.
    EXPECT_EQ(error->localizedDescription(),
              "\u201Cdownload.tmp\u201D couldn\u2019t be moved to \u201C" + folder_.path().filename().string() +
                  "\u201D because an item with the same name already exists.");
    // Both files keep their original content after the refused move.
    EXPECT_EQ(readFile(folder_.path() / "cover.jpg"), "old");
    EXPECT_EQ(readFile(folder_.path() / "download.tmp"), "new");
}

TEST_F(MoveItem, NeverReplacesADirectoryOrADanglingLink) {
    writeFile(folder_.path() / "download.tmp", "new");
    std::filesystem::create_directory(folder_.path() / "dir");
    std::filesystem::create_symlink(folder_.path() / "nowhere", folder_.path() / "link");
    // Both moves fail: a directory, or a symlink whose target is missing, still counts as an
    // existing item at the destination.
    EXPECT_TRUE(files().moveItemAtURL(fileURL("download.tmp"), fileURL("dir")));
    EXPECT_TRUE(files().moveItemAtURL(fileURL("download.tmp"), fileURL("link")));
    // The refused move did not follow the link to create its target.
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "nowhere"));
    // Nor did it move the file into the directory.
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path() / "dir"));
}

TEST_F(MoveItem, DescribesAMissingSourceOrFolder) {
    const auto error = files().moveItemAtURL(fileURL("missing.tmp"), fileURL("cover.jpg"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 4);
    // One message covers both a missing source and a missing destination folder.
    EXPECT_EQ(error->localizedDescription(),
              "\u201Cmissing.tmp\u201D couldn\u2019t be moved to \u201C" + folder_.path().filename().string() +
                  "\u201D because either the former doesn\u2019t exist, or the folder containing the latter "
                  "doesn\u2019t exist.");
}

TEST_F(MoveItem, RefusesURLsThatAreNotFileURLs) {
    writeFile(folder_.path() / "download.tmp", "x");
    // An https destination is refused with code 518, and the source stays where it was.
    const auto error = files().moveItemAtURL(fileURL("download.tmp"), *URL::fromString("https://h/cover.jpg"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 518);
    EXPECT_TRUE(files().fileExistsAtPath((folder_.path() / "download.tmp").string()));
}

TEST_F(MoveItem, FileExistsCountsDirectoriesAndTellsThem) {
    writeFile(folder_.path() / "file", "x");
    // Starts true, so the test can see the call set it to false for a file.
    bool isDirectory = true;
    EXPECT_TRUE(files().fileExistsAtPath((folder_.path() / "file").string(), &isDirectory));
    EXPECT_FALSE(isDirectory);
    EXPECT_TRUE(files().fileExistsAtPath(folder_.path().string(), &isDirectory));
    EXPECT_TRUE(isDirectory);
    // The isDirectory out-parameter may be left out.
    EXPECT_FALSE(files().fileExistsAtPath((folder_.path() / "missing").string()));
    // An empty path counts as not existing.
    EXPECT_FALSE(files().fileExistsAtPath(""));
}

}  // namespace
}  // namespace foundation
