/*
 * Checks that a settings store keeps its keys across saves, sets unreadable files aside and
 * survives a process killed while saving. The tests write through one store or straight to the
 * file, then open a new store on the same path, so what they read has come from disk. The
 * neighbours of that path, .tmp and .corrupt, show what saving and loading left behind.
 */
#include "platform/desktop/SettingsStore.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Log.h"

namespace fs = std::filesystem;

namespace {
struct SettingsFile : ::testing::Test {
    // Process id and test name together keep test programs running side by side out of each
    // other's files. path is built from dir, so dir has to be declared first.
    fs::path dir = fs::temp_directory_path() / ("kt-settings-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string path = (dir / "settings.json").string();
    void SetUp() override {
        eng::Log::set_quiet(true);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};
} // namespace

TEST_F(SettingsFile, ValuesSurviveASaveAndTypesStayApart) {
    {
        eng::SettingsStore s(path);
        s.set_string("isLoginWithSaved", "GSP");
        s.set_int("Sound", 0);
        s.set_int("Vibration", 5);
        s.set_string("gone", "x");
        s.remove("gone");
        ASSERT_TRUE(s.save());
    }
    eng::SettingsStore s(path);
    EXPECT_EQ(s.get_string("isLoginWithSaved"), "GSP");
    // The default 1 differs from the stored 0, so a lost key would show here.
    EXPECT_EQ(s.get_int("Sound", 1), 0);
    EXPECT_EQ(s.get_int("Vibration"), 5);
    EXPECT_FALSE(s.has("gone"));
    EXPECT_EQ(s.get_string("never"), "") << "a key never written reads as empty";
    EXPECT_EQ(s.get_int("isLoginWithSaved", 7), 7) << "a text key is not an integer";
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(SettingsFile, ACorruptFileIsSetAsideAndTheStoreStartsEmpty) {
    { std::ofstream(path) << "{\"Sound\": 1, truncated"; }
    eng::SettingsStore s(path);
    EXPECT_FALSE(s.has("Sound"));
    EXPECT_TRUE(fs::exists(path + ".corrupt")) << "the bad file is kept for a person to look at";
    s.set_int("Sound", 1);
    ASSERT_TRUE(s.save());
    eng::SettingsStore again(path);
    EXPECT_EQ(again.get_int("Sound"), 1);
}

TEST_F(SettingsFile, AFileThatIsNotAnObjectCountsAsCorrupt) {
    { std::ofstream(path) << "[1,2,3]"; }
    eng::SettingsStore s(path);
    EXPECT_FALSE(s.has("0"));
    EXPECT_TRUE(fs::exists(path + ".corrupt"));
}

TEST_F(SettingsFile, AKillDuringASaveLosesNoKeyAndItsLeftoverIsCleanedAtTheNextStart) {
    {
        eng::SettingsStore first(path);
        for (int k = 0; k < 20; ++k)
            first.set_int("key" + std::to_string(k), 0);
        ASSERT_TRUE(first.save());
    }
    // The fixed seed repeats the delays, but where in a save each kill lands still depends on
    // scheduling.
    std::mt19937 rng(7);
    int lost = 0;
    for (int kill = 0; kill < 100; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            eng::SettingsStore store(path);
            // This loop has no exit, so the child never returns into the test framework; SIGKILL
            // ends it.
            for (int round = 1;; ++round) {
                for (int k = 0; k < 20; ++k)
                    store.set_int("key" + std::to_string(k), round);
                store.save();
            }
        }
        ::usleep(std::uniform_int_distribution<int>(200, 3000)(rng));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // waitpid has already reaped the child, so nobody else writes while this store opens the
        // file.
        eng::SettingsStore after(path);
        for (int k = 0; k < 20; ++k)
            lost += after.has("key" + std::to_string(k)) ? 0 : 1;
        EXPECT_FALSE(fs::exists(path + ".tmp")) << "cleaned at the start after kill " << kill;
        EXPECT_FALSE(fs::exists(path + ".corrupt"));
    }
    EXPECT_EQ(lost, 0);
}

TEST_F(SettingsFile, AFileNestedTooDeepCountsAsCorrupt) {
    // The brackets balance, so depth is the only thing wrong. The temporary stream closes at the
    // end of this statement, before the store reads.
    std::ofstream(path) << std::string(20000, '[') << std::string(20000, ']');
    eng::SettingsStore store(path);
    EXPECT_FALSE(store.has("x"));
    EXPECT_TRUE(fs::exists(path + ".corrupt"));
}
