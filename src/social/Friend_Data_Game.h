#pragma once
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/JsonText.h"

// One friend of the table's invitation list, as the last "FL" answer reported it.
struct Friend_Data_Game {
    std::string ID;        // "_id": what the server names the friend by (the public id, never a credential)
    std::string U_Name;    // "un"
    std::string Unique_ID; // "uid": the block list is keyed by it
    std::string PP;        // "pp"
    std::string Socket_Id; // "socketId": empty while offline
    std::string Room_ID;   // "roomId": non-empty while at a table
    std::string Chips;     // "chips", shown as received
    bool Is_Block = false;
    bool Is_Facebook_Friend = false; // "tId" non-empty

    bool Online() const { return !Socket_Id.empty(); }

    // Fills the fields read by both friend lists, in the answer's order; a missing member throws.
    void Read(const eng::Json& e);
    // Marks every record whose Unique_ID is listed in the message's top-level "block" array.
    template <class Record> static void apply_blocks(const eng::JsonText& message, std::vector<Record>& list);
};

void mark_blocked(const eng::JsonText& message, std::vector<Friend_Data_Game*> records);

template <class Record> void Friend_Data_Game::apply_blocks(const eng::JsonText& message, std::vector<Record>& list) {
    std::vector<Friend_Data_Game*> records;
    for (auto& r : list)
        records.push_back(&r);
    mark_blocked(message, std::move(records));
}
