// The whole dispatcher fed any envelope in each scene: every handler of the catalogue, with whatever data, either
// does its work or stops where a member is missing; nothing reaches past the dispatcher, nothing faults.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/EventCatalogue.h"
#include "platform/Json.h"
#include "platform/JsonScan.h"
#include "platform/JsonText.h"
#include "support/TestWorld.h"

using namespace eng;

namespace {

TestWorld* tw = nullptr; // one world for the whole run: building it per input would be most of the time
const char* const kScenes[] = {"Loading", "Home", "Game"};

// A join answer with the player and one robot, which takes the client to the table.
const char* const kJoin =
    R"({"en":"JT","data":{"_id":"R1","is_private":0,"players":[)"
    R"({"uid":"u1","playerInfo":{"un":"Guest123","chips":9000,"pp":"/avatars/1.png"},"active":true,"slot":0,)"
    R"("is_robot":false,"andarCardBid":0,"baharCardBid":0},)"
    R"({"uid":"r2","playerInfo":{"un":"Robot2","chips":9000,"pp":"/avatars/2.png"},"active":true,"slot":2,)"
    R"("is_robot":true,"andarCardBid":0,"baharCardBid":0}],)"
    R"("tinfo":{"_id":"T3","tblname":"Jasmine","tblbet_value":100},"igs":false,"bidCard":"","andarCard":[],"baharCard":[]}})";

void deliver(const std::string& envelope) {
    auto it = tw->socket.handlers.find("res");
    if (it != tw->socket.handlers.end() && it->second)
        it->second(JsonText::from_checked(envelope));
}

void go_to(const std::string& scene) {
    for (int attempt = 0; attempt < 3 && tw->world->active_scene() != scene; ++attempt) {
        if (scene == "Game")
            deliver(kJoin);
        else
            tw->world->load_scene(scene);
        tw->frames(3);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tw = new TestWorld();
    tw->sign_in_to_home(SignInAnswerJson());
    return 0;
}

// Input: one byte for the scene, one for the code of the catalogue, then the data. Data that is a whole envelope
// (an object with "en") is sent as it is, so unknown codes are tried too; other JSON goes under "data"; anything
// else goes as a string.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const auto catalogue = EventCatalogue();
    const std::string scene = kScenes[data[0] % 3];
    const std::string code(catalogue[data[1] % catalogue.size()].code);
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);

    std::string envelope;
    if (JsonScan::check(rest)) {
        if (JsonScan::member(rest, "en"))
            envelope = std::string(rest);
        else
            envelope = R"({"en":)" + Json(code).dump() + R"(,"data":)" + std::string(rest) + "}";
    } else {
        envelope = R"({"en":)" + Json(code).dump() + R"(,"data":)" +
                   Json(std::string(rest)).dump(-1, ' ', false, Json::error_handler_t::replace) + "}";
    }
    go_to(scene);
    deliver(envelope);
    tw->frames(2);
    // What the client sent and asked for is not kept across inputs.
    tw->socket.sent.clear();
    tw->http->requests.clear();
    tw->http->posts.clear();
    return 0;
}
