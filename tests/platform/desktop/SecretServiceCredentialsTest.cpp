#include "platform/desktop/SecretServiceCredentials.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>
#include <signal.h>

#include "platform/Log.h"
#include "platform/desktop/CredentialFile.h"

// These run against a real store on a bus and keyring of their own (secret_store.sh, the ctest test secret_store);
// never on the desktop's own keyring.
namespace {
std::string fresh_dir(const std::string& name) {
    const std::string dir = std::string(::testing::TempDir()) + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

class SecretServiceCredentialsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("KT_SECRET_STORE_PID"))
            GTEST_SKIP() << "needs a secret store of its own: run by tests/platform/desktop/secret_store.sh";
        ASSERT_TRUE(eng::SecretServiceCredentials::answers());
    }
    // A profile folder with the file the store falls back to.
    struct Profile {
        explicit Profile(const std::string& name)
            : dir(fresh_dir(name)), file(dir + "/" + eng::CredentialFile::kFileName) {}
        std::string dir;
        eng::CredentialFile file;
        std::string file_path() const { return dir + "/" + eng::CredentialFile::kFileName; }
    };
};
} // namespace

// A kept token is read by a later instance (a later run) from the store, not from a file; signing out deletes it.
TEST_F(SecretServiceCredentialsTest, KeptValuesOutliveTheInstanceAndForgettingDeletesThem) {
    Profile p("secret-keep");
    const std::string token = "facebook_token http://127.0.0.1:3000/";
    {
        eng::SecretServiceCredentials store(p.dir, p.file);
        EXPECT_EQ(store.get(token), "");
        ASSERT_TRUE(store.put(token, "tok-1"));
        ASSERT_TRUE(store.put("device_secret http://127.0.0.1:3000", "sec-1"));
        EXPECT_EQ(store.where(), "the desktop's secret store");
    }
    EXPECT_FALSE(std::filesystem::exists(p.file_path())) << "a secret was also written in the clear";
    {
        eng::SecretServiceCredentials store(p.dir + "/.", p.file);
        EXPECT_EQ(store.get(token), "tok-1");
        ASSERT_TRUE(store.put(token, "tok-2"));
        EXPECT_EQ(store.get(token), "tok-2");
        store.forget(token);
        EXPECT_EQ(store.get(token), "");
    }
    eng::SecretServiceCredentials store(p.dir, p.file);
    EXPECT_EQ(store.get(token), "");
    EXPECT_EQ(store.get("device_secret http://127.0.0.1:3000"), "sec-1");
    store.forget("device_secret http://127.0.0.1:3000");
}

// Two profiles, and two addresses in one profile, never share an item.
TEST_F(SecretServiceCredentialsTest, ProfilesAndAddressesAreApart) {
    Profile a("secret-a"), b("secret-b");
    eng::SecretServiceCredentials store_a(a.dir, a.file), store_b(b.dir, b.file);
    ASSERT_TRUE(store_a.put("facebook_token http://one/", "tok-a"));
    EXPECT_EQ(eng::SecretServiceCredentials(b.dir, b.file).get("facebook_token http://one/"), "");
    ASSERT_TRUE(store_b.put("facebook_token http://one/", "tok-b"));
    ASSERT_EQ(store_a.where() + store_b.where(), "the desktop's secret storethe desktop's secret store");
    EXPECT_EQ(eng::SecretServiceCredentials(a.dir, a.file).get("facebook_token http://two/"), "");
    EXPECT_EQ(eng::SecretServiceCredentials(a.dir, a.file).get("facebook_token http://one/"), "tok-a");
    EXPECT_EQ(eng::SecretServiceCredentials(b.dir, b.file).get("facebook_token http://one/"), "tok-b");
    store_b.forget("facebook_token http://one/");
    EXPECT_EQ(eng::SecretServiceCredentials(a.dir, a.file).get("facebook_token http://one/"), "tok-a");
    store_a.forget("facebook_token http://one/");
}

// A value kept in the file while the store was away is still used, and moves out of the file when kept again.
TEST_F(SecretServiceCredentialsTest, AValueLeftInTheFileIsUsedThenMovedIntoTheStore) {
    Profile p("secret-left");
    ASSERT_TRUE(p.file.put("device_secret http://s", "sec-file"));
    eng::SecretServiceCredentials store(p.dir, p.file);
    EXPECT_EQ(store.get("device_secret http://s"), "sec-file");
    ASSERT_TRUE(store.put("device_secret http://s", "sec-file"));
    ASSERT_EQ(store.where(), "the desktop's secret store");
    EXPECT_EQ(eng::CredentialFile(p.file_path()).get("device_secret http://s"), "");
    EXPECT_EQ(eng::SecretServiceCredentials(p.dir, p.file).get("device_secret http://s"), "sec-file");
    store.forget("device_secret http://s");
}

// Runs last: the store goes away. The failure is logged without the secret, and the file keeps everything from
// then on, so that nothing is lost; no store on the bus means none is used at the next start.
TEST_F(SecretServiceCredentialsTest, ZzAStoreThatFailsHandsOverToTheFile) {
    Profile p("secret-gone");
    const std::string log_path = p.dir + "/log";
    ASSERT_TRUE(eng::Log::open_file(log_path));
    eng::SecretServiceCredentials store(p.dir, p.file);
    ASSERT_TRUE(store.put("facebook_token http://g/", "tok-before"));
    ASSERT_EQ(store.where(), "the desktop's secret store");

    ::kill(std::atoi(std::getenv("KT_SECRET_STORE_PID")), SIGTERM);
    for (int i = 0; i < 100 && eng::SecretServiceCredentials::answers(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(eng::SecretServiceCredentials::answers());

    EXPECT_TRUE(store.put("facebook_token http://g/", "tok-secret-after"));
    EXPECT_EQ(store.where(), p.file_path());
    EXPECT_EQ(store.get("facebook_token http://g/"), "tok-secret-after");
    EXPECT_EQ(eng::CredentialFile(p.file_path()).get("facebook_token http://g/"), "tok-secret-after");
    store.forget("facebook_token http://g/");
    EXPECT_EQ(eng::CredentialFile(p.file_path()).get("facebook_token http://g/"), "");
    eng::Log::flush();

    std::ifstream in(log_path);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("the secret store could not keep facebook_token"), std::string::npos) << log;
    EXPECT_EQ(log.find("tok-"), std::string::npos) << log;
}
