#include "app/EventCatalogue.h"

#include <gtest/gtest.h>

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
