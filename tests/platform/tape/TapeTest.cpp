/*
 * Checks the recording of a session: a writer puts a header and then one JSON line for each
 * message, HTTP answer, input and final state into a file, and a reader turns the file back into a
 * header and typed entries. Secrets and identifying ids must be replaced on the way out, so the
 * tests search the raw file as well as the parsed tape. Damaged lines are reported and skipped,
 * but a bad header refuses the whole tape. The comparison that replay uses to name a mismatch is
 * covered too.
 */
#include "platform/tape/Tape.h"

#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/Http.h"
#include "platform/JsonText.h"
#include "platform/tape/ReplaySession.h"
#include "platform/tape/TapeWriter.h"

namespace {
std::string temp_path(const char* name) {
    return std::string(::testing::TempDir()) + name;
}
} // namespace

// What is written reads back as it was, in order, with the received data kept as its text; secrets never reach
// the file.
TEST(Tape, WrittenEntriesReadBackAndSecretsStayOut) {
    const std::string path = temp_path("tape-roundtrip.jsonl");
    {
        // The inner block destroys the writer before the file is opened for reading, so nothing is
        // left waiting in its buffer.
        eng::TapeWriter w;
        ASSERT_TRUE(w.open(path, {{"seed", 7}, {"settings", {{"FB_ID", "42"}}}}));
        w.received("res", eng::JsonText::from_checked(R"({"en":"GSP","data":{"chips":500}})"));
        w.sent("req", {{"en", "TPSP"}, {"data", {{"fb_id", "42"}, {"access_token", "EAAB-secret"}}}});
        eng::HttpResponse r;
        r.status = 200;
        r.body = R"({"info":{}})";
        w.answered("GET", "http://127.0.0.1:8001/chooseServer/android/0.1.0", r);
        w.acted({{"input", "press"}, {"path", "LoginTypePopup/Guest"}});
        w.final_state({{"Chips", 500}});
    }
    // The file is searched as plain bytes, since a secret in a member that the reader ignores
    // would not show in the parsed tape.
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("EAAB-secret"), std::string::npos);

    eng::Tape tape;
    std::vector<std::string> problems;
    ASSERT_TRUE(eng::Tape::read(path, tape, problems));
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(tape.header["seed"], 7);
    ASSERT_EQ(tape.entries.size(), 5u);
    using K = eng::TapeEntry::Kind;
    EXPECT_EQ(tape.entries[0].kind, K::In);
    EXPECT_EQ(tape.entries[0].data_text, R"({"en":"GSP","data":{"chips":500}})");
    EXPECT_EQ(tape.entries[1].kind, K::Out);
    // The first data is the member of the tape line that holds the sent message, and the second is
    // the message's own data member.
    EXPECT_EQ(tape.entries[1].tree["data"]["data"]["access_token"], "<redacted>");
    EXPECT_EQ(tape.entries[2].kind, K::Http);
    EXPECT_EQ(tape.entries[3].kind, K::Act);
    EXPECT_EQ(tape.entries[4].kind, K::State);
}

TEST(Tape, AnUnreadableLineIsNamedAndSkippedAndABadHeaderRefused) {
    const std::string path = temp_path("tape-bad-lines.jsonl");
    std::ofstream(path) << R"({"tape":"kalvo-tenri","version":1})"
                        << "\n"
                        << R"({"t":0.1,"in":"open","data":null})"
                        << "\n"
                        << "{not json\n"
                        << R"({"t":"soon","in":"open"})"
                        << "\n"
                        << R"({"t":0.2,"what":1})"
                        << "\n"
                        << R"({"t":0.3,"out":"req","data":{"en":"NC"}})"
                        << "\n";
    eng::Tape tape;
    std::vector<std::string> problems;
    ASSERT_TRUE(eng::Tape::read(path, tape, problems));
    EXPECT_EQ(tape.entries.size(), 2u);
    ASSERT_EQ(problems.size(), 3u);
    // rfind with position 0 can match at the very start alone, so this tests for a prefix.
    EXPECT_EQ(problems[0].rfind("line 3: ", 0), 0u) << problems[0];
    EXPECT_EQ(problems[1].rfind("line 4: ", 0), 0u) << problems[1];
    EXPECT_EQ(problems[2].rfind("line 5: ", 0), 0u) << problems[2];

    for (const char* header : {R"({"tape":"other","version":1})", R"({"tape":"kalvo-tenri","version":"1"})",
                               R"({"tape":"kalvo-tenri","version":2})", "", "[]"}) {
        // The version has to be the number 1: the text "1" is refused just like 2, and so are an
        // empty first line and a header that is no object.
        SCOPED_TRACE(header);
        std::ofstream(path) << header << "\n";
        eng::Tape t;
        problems.clear();
        EXPECT_FALSE(eng::Tape::read(path, t, problems));
        EXPECT_FALSE(problems.empty());
    }
}

TEST(Tape, TheFirstDifferenceIsNamedAsAPointer) {
    struct Case {
        const char* recorded;
        const char* sent;
        // A JSON pointer to the first difference, or - when there is none. The empty string points
        // at the whole document, as for 1 against "1", and a slash inside a member name is written
        // ~1, so c/d becomes /c~1d.
        const char* at;
    } cases[] = {
        {R"({"a":1})", R"({"a":1})", "-"},
        {R"({"data":{"roomId":"T1","bid":5}})", R"({"data":{"roomId":"T2","bid":5}})", "/data/roomId"},
        {R"({"a":[1,2]})", R"({"a":[1,2,3]})", "/a/2"},
        {R"({"a":1,"b":2})", R"({"a":1})", "/b"},
        {R"({"a":1})", R"({"a":1,"c/d":2})", "/c~1d"},
        {R"({"a":"1"})", R"({"a":1})", "/a"},
        {R"(1)", R"("1")", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.recorded);
        EXPECT_EQ(eng::ReplaySession::first_difference(eng::Json::parse(c.recorded), eng::Json::parse(c.sent)), c.at);
    }
}

// Nothing in a recording signs anyone in: every credential member is redacted wherever it sits, and the device id
// and the account id are written as stand-ins wherever they occur (header, envelopes, inbound events, the state).
TEST(Tape, ARecordingHoldsNoCredentialAndNoIdentifierThatSignsIn) {
    const std::string path = temp_path("tape-identifiers.jsonl");
    const std::string device = "0123456789abcdef0123456789abcdef";
    const std::string account = "65f0a1b2c3d4e5f6a7b8c9d0";
    const char* credentials[] = {"access_token", "fb_token", "token", "code", "code_verifier", "secret"};
    {
        eng::TapeWriter w;
        ASSERT_TRUE(w.open(path, {{"device_id", device}, {"settings", {{"FB_ID", "42"}}}}));
        w.sent("req", {{"en", "GSP"}, {"data", {{"sno", device}, {"secret", "device-secret-1"}}}});
        // The account id turns up first in this inbound event, and the messages after it carry it
        // under other names, user_id and uid.
        w.received("res", eng::JsonText::from_checked(R"({"en":"GSP","secret":"device-secret-2","data":{"_id":")" +
                                                      account + R"(","chips":500}})"));
        eng::Json data = {{"user_id", account}};
        for (const char* c : credentials)
            data["nested"][c] = std::string("value-of-") + c;
        w.sent("req", {{"en", "TPSP"}, {"data", data}});
        w.received("res",
                   eng::JsonText::from_checked(R"({"en":"JT","data":{"players":[{"uid":")" + account + R"("}]}})"));
        w.final_state({{"DEVICE_ID", device}, {"_id", account}});
    }
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& leak : {device, account, std::string("device-secret-1"), std::string("device-secret-2")})
        EXPECT_EQ(text.find(leak), std::string::npos) << leak;
    for (const char* c : credentials)
        EXPECT_EQ(text.find(std::string("value-of-") + c), std::string::npos) << c;

    eng::Tape tape;
    std::vector<std::string> problems;
    ASSERT_TRUE(eng::Tape::read(path, tape, problems));
    EXPECT_EQ(tape.header["device_id"], eng::TapeWriter::kDeviceStandIn);
    // Entries follow the order of the calls above: 0 and 2 are sent, 1 and 3 received, 4 is the
    // state. The device id was given in the header under device_id and is replaced here under sno,
    // so the value counts and not the member's name.
    EXPECT_EQ(tape.entries[0].tree["data"]["data"]["sno"], eng::TapeWriter::kDeviceStandIn);
    EXPECT_EQ(tape.entries[2].tree["data"]["data"]["user_id"], eng::TapeWriter::kAccountStandIn);
    EXPECT_NE(tape.entries[3].data_text.find(eng::TapeWriter::kAccountStandIn), std::string::npos)
        << "the same stand-in wherever the id occurs, so that a replay matches";
    EXPECT_EQ(tape.entries[4].tree["state"]["_id"], eng::TapeWriter::kAccountStandIn);
}
