#include "platform/desktop/CredentialFile.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
std::string fresh_dir(const char* name) {
    const std::string dir = std::string(::testing::TempDir()) + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
unsigned mode_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}
} // namespace

// What is kept outlives the process, in a file only the user may read; forgetting removes it from the file too.
TEST(CredentialFile, KeptValuesOutliveTheStoreInAFileOnlyTheUserMayRead) {
    const std::string path = fresh_dir("cred-keep") + "/" + eng::CredentialFile::kFileName;
    {
        eng::CredentialFile store(path);
        EXPECT_EQ(store.get("facebook_token"), "");
        ASSERT_TRUE(store.put("facebook_token", "tok-1"));
        ASSERT_TRUE(store.put("device_secret", "sec-1"));
    }
    EXPECT_EQ(mode_of(path), 0600u);
    {
        eng::CredentialFile store(path);
        EXPECT_EQ(store.get("facebook_token"), "tok-1");
        store.forget("facebook_token");
    }
    eng::CredentialFile store(path);
    EXPECT_EQ(store.get("facebook_token"), "");
    EXPECT_EQ(store.get("device_secret"), "sec-1");
}

// A file others may read is narrowed to the user; a damaged, oversized or linked one starts empty and is replaced
// by the next put; none of them ends the client.
TEST(CredentialFile, AnOpenOrDamagedFileIsNarrowedOrReplaced) {
    const std::string dir = fresh_dir("cred-bad");
    const std::string path = dir + "/" + eng::CredentialFile::kFileName;
    std::ofstream(path) << R"({"device_secret":"sec-1"})";
    ::chmod(path.c_str(), 0644);
    EXPECT_EQ(eng::CredentialFile(path).get("device_secret"), "sec-1");
    EXPECT_EQ(mode_of(path), 0600u);

    const std::string other = dir + "/elsewhere.json";
    std::ofstream(other) << R"({"device_secret":"planted"})";
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"not json", [&] { std::ofstream(path) << "{ cut sh"; }},
        {"not an object", [&] { std::ofstream(path) << "[1]"; }},
        {"too large", [&] { std::ofstream(path) << std::string(eng::CredentialFile::kMaxBytes + 1, ' ') << "{}"; }},
        {"a link",
         [&] {
             std::filesystem::remove(path);
             std::filesystem::create_symlink(other, path);
         }},
    };
    for (const auto& [what, make] : cases) {
        std::filesystem::remove(path);
        make();
        eng::CredentialFile store(path);
        EXPECT_EQ(store.get("device_secret"), "") << what;
        ASSERT_TRUE(store.put("device_secret", "sec-2")) << what;
        EXPECT_EQ(eng::CredentialFile(path).get("device_secret"), "sec-2") << what;
        EXPECT_FALSE(std::filesystem::is_symlink(path)) << what;
    }
}
