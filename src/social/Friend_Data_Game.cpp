/*
 * Reads one friend from a list answer, then marks the blocked ones in a second step over the
 * finished list. Read() clears Is_Block, so marking has to come after it.
 */
#include "social/Friend_Data_Game.h"

#include <string>
#include <unordered_set>

#include "core/Inbound.h"

void Friend_Data_Game::Read(const eng::Json& e) {
    ID = Inbound::text(e, "_id");
    U_Name = Inbound::text(e, "un");
    Unique_ID = Inbound::text(e, "uid");
    PP = Inbound::text(e, "pp");
    Socket_Id = Inbound::text(e, "socketId");
    Room_ID = Inbound::text(e, "roomId");
    Chips = Inbound::text(e, "chips");
    Is_Facebook_Friend = !Inbound::text(e, "tId").empty();
    Is_Block = false;
}

void mark_blocked(const eng::JsonText& message, std::vector<Friend_Data_Game*> records) {
    // One look-up a friend: a long block list against a long friend list stays linear.
    std::unordered_set<std::string> blocked;
    // The listed uids become text first, to match Unique_ID; one without a record has no effect.
    for (const auto& uid : Inbound::array(message, "block"))
        blocked.insert(Inbound::text_of(uid));
    for (auto* r : records)
        if (blocked.count(r->Unique_ID))
            r->Is_Block = true;
}
