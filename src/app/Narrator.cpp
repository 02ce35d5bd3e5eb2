#include "app/Narrator.h"

#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "net/SocketHandler.h"
#include "platform/Log.h"
#include "table/CardCode.h"
#include "table/Deal_Result.h"
#include "table/SlotRule.h"

namespace {
std::string side_name(int side) {
    return side == 0 ? "Andar" : side == 1 ? "Bahar" : "no side";
}
int seconds(int ms) {
    return ms / 1000;
}
} // namespace

Narrator::Narrator(Output out) : out_(std::move(out)) {
    SocketHandler::Subscribe(this, [this](const eng::JsonText& e) { tell(e); });
}

Narrator::~Narrator() {
    SocketHandler::Unsubscribe(this);
}

std::string Narrator::chips(long long amount) {
    return Deal_Result::Grouped(amount);
}

std::string Narrator::card_name(const std::string& code) {
    const CardCode card = CardCode::Split(code);
    const char* suit = card.suit == "s"   ? "spades"
                       : card.suit == "c" ? "clubs"
                       : card.suit == "h" ? "hearts"
                       : card.suit == "d" ? "diamonds"
                                          : nullptr;
    if (!suit || card.rank.empty())
        return code;
    const std::string& r = card.rank;
    const std::string rank = r == "A" ? "ace" : r == "J" ? "jack" : r == "Q" ? "queen" : r == "K" ? "king" : r;
    return rank + " of " + suit;
}

std::string Narrator::seat(int slot) const {
    if (own(slot))
        return "you";
    if (const Game_Config* c = Game_Config::Instance)
        for (const auto& p : c->Currently_Playing)
            if (p.slot_Number == slot)
                return p.U_name + " (seat " + std::to_string(slot) + ")";
    return "seat " + std::to_string(slot);
}

bool Narrator::own(int slot) const {
    const Game_Config* c = Game_Config::Instance;
    if (!c)
        return false;
    for (const auto& p : c->Currently_Playing)
        if (p.slot_Number == slot)
            return !c->_id.empty() && p.ID == c->_id;
    return c->is_Playing && c->Slot_Number == slot;
}

void Narrator::finish() {
    if (deals_ > 0)
        out_("session: " + std::to_string(deals_) + (deals_ == 1 ? " deal, " : " deals, ") + "net " +
             Deal_Result::Signed(session_net_) + " chips");
    else
        out_("session: no deal played");
}

void Narrator::tell(const eng::JsonText& message) {
    try {
        tell_unchecked(message);
    } catch (const std::exception& err) {
        // Narration only reads; a message it cannot tell is the game's to handle.
        eng::Log::write(std::string("narration skipped a message: ") + err.what());
    }
}

void Narrator::tell_unchecked(const eng::JsonText& e) {
    const std::string code = Inbound::text(e, "en");
    if (code == "JT") {
        if (Inbound::has(e, "Message")) {
            out_("could not join the table: " + Inbound::text(e, "Message"));
            return;
        }
        std::string players;
        const Game_Config* c = Game_Config::Instance;
        for (const auto& p : Inbound::array(e, "data.players")) {
            players += players.empty() ? "" : ", ";
            const bool own = c && !c->_id.empty() && Inbound::has(p, "uid") && Inbound::text(p, "uid") == c->_id;
            players += own ? "you" : Inbound::text(p, "playerInfo.un");
        }
        out_("joined a table (boot value " + chips(Inbound::integer(e, "data.tinfo.tblbet_value")) +
             "), players: " + (players.empty() ? "none" : players));
    } else if (code == "NU") {
        out_(Inbound::text(e, "data.playerInfo.un") + " sat down at seat " +
             std::to_string(SlotRule::Read(e, "data.slot")));
    } else if (code == "RL" || code == "SU") {
        const std::string slot = Inbound::text(e, "data.slot");
        if (slot.empty())
            return;
        out_(seat(SlotRule::Of(slot)) + (code == "RL" ? " left the table" : " stood up"));
    } else if (code == "GST") {
        own_stakes_ = 0;
        out_("new deal: starts in " + std::to_string(seconds(Inbound::integer(e, "data.time"))) + " s");
    } else if (code == "BIDCARD") {
        const std::string card = Inbound::text(e, "data.card");
        out_("bid card: " + card_name(card));
    } else if (code == "FBST" || code == "SBST") {
        out_(std::string(code == "FBST" ? "first" : "second") +
             " betting window: " + std::to_string(seconds(Inbound::integer(e, "data.time"))) + " s");
    } else if (code == "TC") {
        const std::string card = Inbound::text(e, "data.card");
        const int side = Inbound::integer(e, "data.type");
        std::string line = "card to " + side_name(side) + ": " + card_name(card);
        if (const Game_Config* c = Game_Config::Instance;
            c && !c->Bid_Card.empty() && CardCode::RankOf(card) == CardCode::RankOf(c->Bid_Card))
            line += ", the bid card's rank: " + side_name(side) + " wins";
        out_(line);
    } else if (code == "SB") {
        const int slot = SlotRule::Read(e, "data.slot");
        if (own(slot))
            own_stakes_ += Inbound::integer(e, "data.bid");
        out_("bet: " + chips(Inbound::integer(e, "data.bid")) + " on " +
             side_name(Inbound::integer(e, "data.bidType")) + " by " + seat(slot));
    } else if (code == "WIN") {
        const auto& lines = Inbound::array(e, "data.winnerInfo");
        if (lines.empty())
            out_("result: nobody bet in this deal");
        for (const auto& w : lines) {
            const int won = Inbound::integer(w, "winAmount"), lost = Inbound::integer(w, "lostAmount");
            const int slot = SlotRule::Read(w, "slot");
            if (own(slot)) {
                // What the deal did to the balance, as the table shows it.
                const long long net = Deal_Result::Net(own_stakes_, won, lost);
                own_stakes_ = 0;
                session_net_ += net;
                ++deals_;
                out_(net > 0   ? "result: you won " + chips(net)
                     : net < 0 ? "result: you lost " + chips(-net)
                               : std::string("result: you broke even"));
                continue;
            }
            std::string line = "result: " + seat(slot);
            if (won > 0)
                line += " won " + chips(won);
            if (lost > 0)
                line += std::string(won > 0 ? " and" : "") + " lost " + chips(lost);
            if (won <= 0 && lost <= 0)
                line += " broke even";
            out_(line);
        }
    }
}

void Narrator::tick() {
    const Game_Config* c = Game_Config::Instance;
    if (!c || c->_id.empty())
        return;
    if (last_chips_ && *last_chips_ == c->Chips)
        return;
    last_chips_ = c->Chips;
    out_("your balance: " + chips(c->Chips) + " chips");
}
