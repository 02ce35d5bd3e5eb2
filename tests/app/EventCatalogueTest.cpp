#include "app/EventCatalogue.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/FakeSocket.h"

TEST(Catalogue, EveryCodeIsListedOnce) {
    const char* codes[] = {"AFR", "BIDCARD", "BU",  "CH", "DB",  "DBC",    "EUN",  "FBST", "FL", "GSM", "GSP", "GST",
                           "IF",  "JFT",     "JT",  "LB", "LFR", "logout", "NC",   "NL",   "NU", "RJ",  "RL",  "RN",
                           "SB",  "SBST",    "SFR", "SM", "SU",  "TC",     "TPSP", "UBU",  "UF", "UP",  "URC", "WIN"};
    SocketEventReceiver receiver;
    receiver.set_catalogue(EventCatalogue());
    EXPECT_EQ(EventCatalogue().size(), std::size(codes));
    for (const char* c : codes)
        EXPECT_NE(receiver.find_code(c), nullptr) << c;
    EXPECT_EQ(receiver.find_code("Logout"), nullptr);
}

// The socket double fails a test whose code sends what no server would know: a code the catalogue lacks, one the
// server only sends, or an envelope without a code.
TEST(Catalogue, TheSocketDoubleRefusesWhatIsNotAnOutboundCode) {
    FakeSocket socket;
    for (const char* bad : {R"({"en":"XYZ","data":{}})", R"({"en":"WIN","data":{}})", R"({"data":{}})", R"([])"}) {
        SCOPED_TRACE(bad);
        EXPECT_NONFATAL_FAILURE(socket.emit("req", eng::Json::parse(bad)), "not an outbound code");
    }
    socket.emit("req", {{"en", "SB"}, {"data", eng::Json::object()}});
    socket.emit("req", {{"en", "RJ"}, {"data", eng::Json::object()}});
    EXPECT_EQ(socket.sent.size(), 6u);
}
