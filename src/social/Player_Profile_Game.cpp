/*
 * Shows a player's figures and turns the relation flags into the right set of buttons. On_Profile
 * clears the popup and fills flags, ids and texts from an answer; update() then derives the
 * visibility, captions and enabled state of the buttons from those flags. A click handler
 * therefore changes the flags along with sending its request, and the buttons follow without
 * waiting for a reply. Scale 0 stands for closed, and update() tests for it.
 */
#include "social/Player_Profile_Game.h"

#include "common/IMGLoader.h"
#include "common/Palette.h"
#include "common/TableView.h"
#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "core/NumberText.h"
#include "core/SoundManager.h"
#include "net/SocketHandler.h"
#include "platform/Log.h"
#include "platform/Ui.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "social/Personal_Chat.h"
#include "social/SocialRequests.h"

namespace {
// Null for a missing button or one without children. Just the first child is looked at, so nothing
// may be put in front of the caption.
eng::Text* caption(eng::Object* button) {
    if (!button || button->children().empty())
        return nullptr;
    return button->children().front()->get<eng::Text>();
}

using Palette::kGreen;
using Palette::kGrey;

// The caption, and the colour: red for what undoes (as Block is), green for what adds.
void set_caption(eng::Object* button, const char* text, eng::Color color = kGreen) {
    if (auto* t = caption(button))
        t->text = text;
    if (auto* face = button ? button->get<eng::Image>() : nullptr)
        face->color = color;
}

void show(eng::Object* o, bool on) {
    if (o)
        o->set_active(on);
}

void enable(eng::Object* button, bool on) {
    if (auto* b = button ? button->get<eng::Button>() : nullptr)
        b->interactable = on;
}
} // namespace

// Build gives the Chat button no handler, so its click is bound here. ID is read at the click,
// which lets one listener serve whichever player is shown then.
void Player_Profile_Game::start() {
    if (Chat)
        if (auto* b = Chat->get<eng::Button>())
            b->add_listener([this] { On_Clk_Chat(ID); });
}

bool Player_Profile_Game::own() const {
    return Game_Config::Instance && ID == Game_Config::Instance->_id;
}

void Player_Profile_Game::update() {
    auto* add = Add_Friend ? Add_Friend->get<eng::Button>() : nullptr;
    // Closed (at scale 0) nothing of the popup can be seen or pressed; its buttons are hidden too, so that their
    // names do not shadow the table's own buttons for the automation driver.
    if (own() || object().scale.x == 0) {
        show(Add_Friend, false);
        show(Friend_request, false);
        show(Block, false);
        show(Chat, false);
        return;
    }
    show(Friend_request, false);
    // Friendship is tested before isAccept because accepting a request sets isFriend to "1" and
    // leaves isAccept at "2"; the other order would go on showing the request.
    if (isFriend == "1") {
        show(Add_Friend, true);
        set_caption(Add_Friend, "Remove Friend", eng::ui::kButton);
        if (add)
            add->interactable = true;
    } else if (isAccept == "1") {
        show(Add_Friend, true);
        set_caption(Add_Friend, "Request Sent");
        if (add)
            add->interactable = false;
    } else if (isAccept == "2") {
        show(Add_Friend, false);
        show(Friend_request, true);
    } else {
        show(Add_Friend, true);
        set_caption(Add_Friend, "Add Friend");
        if (add)
            add->interactable = true;
    }
    show(Block, true);
    set_caption(Block, isBlocked == "0" ? "Block" : "Unblock");
    // A block in either direction overrides the choice above: Chat and Add_Friend go, while Block
    // stays so that the player can undo an own block. With isAccept "2" and no block, Add_Friend
    // stays as the chain left it: hidden beside a request, or shown as "Remove Friend" once
    // accepted.
    if (isOtherUserBlock == "1" || isBlocked == "1") {
        show(Chat, false);
        show(Add_Friend, false);
    } else {
        show(Chat, true);
        if (isAccept != "2")
            show(Add_Friend, true);
    }
    // An answer cut short before the player's ids leaves nothing to act on.
    if (!has_ids()) {
        // Has to come last, because the branches above may switch Add_Friend back on. Reset
        // enables all these buttons again for the next answer.
        for (eng::Object* b : {Add_Friend, Block, Chat})
            enable(b, false);
        if (Friend_request)
            for (const char* name : {"Accept", "Reject"})
                enable(Friend_request->find(name), false);
    }
}

bool Player_Profile_Game::has_ids() const {
    return !ID.empty() && !Unique_ID.empty();
}

// The handlers ask this before touching a flag, so a refused action leaves the shown relation as
// it was.
bool Player_Profile_Game::can_act(const char* code) const {
    if (has_ids())
        return true;
    eng::Log::write(std::string("profile: the shown player's ids are unknown; ") + code + " not sent");
    return false;
}

void Player_Profile_Game::send(const std::string& code) {
    SocketHandler::Send(SocialRequests::WithOther(code, ID, Unique_ID));
}

void Player_Profile_Game::On_Clk_Add() {
    SoundManager::Click();
    if (!can_act(isFriend == "1" ? "UF" : "SFR"))
        return;
    if (isFriend == "0") {
        // With isAccept at "1" the next update shows a disabled "Request Sent", which keeps a
        // second request from going out.
        isAccept = "1";
        SocketHandler::Send(SocialRequests::WithOther("SFR", ID, Unique_ID, {{"is_robot", is_Robot}}));
    } else if (isFriend == "1") {
        isFriend = "0";
        // Matters after an accepted request, where isAccept is still "2": left so, removing the
        // friend would bring the Accept and Reject buttons back.
        isAccept = "0";
        send("UF");
    }
}

void Player_Profile_Game::On_Block() {
    SoundManager::Click();
    if (!can_act(isBlocked == "1" ? "UBU" : "BU"))
        return;
    if (isBlocked == "0") {
        isBlocked = "1";
        send("BU");
        // Done at once; the next update reaches the same result from isBlocked.
        show(Chat, false);
        show(Add_Friend, false);
    } else if (isBlocked == "1") {
        isBlocked = "0";
        send("UBU");
        show(Chat, true);
        show(Add_Friend, true);
    }
}

void Player_Profile_Game::On_Clk_Accept_Reject(const std::string& choice) {
    SoundManager::Click();
    if ((choice != "Accept" && choice != "Reject") || !can_act("AFR"))
        return;
    const bool accept = choice == "Accept";
    SocketHandler::Send(SocialRequests::WithOther("AFR", ID, Unique_ID, {{"IA", accept ? 1 : 0}}));
    isFriend = accept ? "1" : "0";
    // A rejection thus sends IA 0 and leaves both flags at "0", so update() offers "Add Friend"
    // again.
    if (!accept)
        isAccept = "0";
}

void Player_Profile_Game::On_Clk_Chat(const std::string& id) {
    SoundManager::Click();
    if (id.empty()) {
        eng::Log::write("profile: the shown player's id is unknown; no chat opened");
        return;
    }
    // Closes by scale alone and leaves the table's dark layer as it is; Personal_Chat lifts it
    // when the message is sent or the chat closed.
    object().scale = {0, 0, 0};
    Personal_Chat::Open(id, PP ? PP->URL : std::string(), U_Name ? U_Name->text : std::string());
}

void Player_Profile_Game::On_Close() {
    SoundManager::Click();
    // A tween still running on the popup could overwrite the 0 set next, so it is dropped first.
    eng::world().tweens().forget(object());
    object().scale = {0, 0, 0};
    if (TableView::dim)
        TableView::dim(false);
}

// Clears what belongs to the former player and re-enables the buttons that update() disables when
// ids are missing. The relation flags are left alone; On_Profile assigns them right after.
void Player_Profile_Game::Reset() {
    ID.clear();
    Unique_ID.clear();
    if (PP)
        PP->Clear();
    for (eng::Text* t : {U_Name, Chips, Total_Played, Game_Won})
        if (t)
            t->text.clear();
    for (eng::Object* b : {Add_Friend, Block, Chat})
        enable(b, true);
    if (Friend_request)
        for (const char* name : {"Accept", "Reject"})
            enable(Friend_request->find(name), true);
    show(Add_Friend, true);
    show(Block, true);
    show(Chat, true);
}

void Player_Profile_Game::On_Profile(const eng::JsonText& e) {
    auto& p = Live(Inst, "Player_Profile_Game");
    p.Reset();
    p.isFriend = Inbound::text(e, "data.isFriend");
    p.isBlocked = Inbound::text(e, "data.isBlocked");
    p.isAccept = Inbound::text(e, "data.isAccept");
    p.is_Robot = Inbound::boolean(e, "data.is_robot");
    p.isOtherUserBlock = Inbound::text(e, "data.isOtherUserBlock");
    p.ID = Inbound::text(e, "data._id");
    p.Unique_ID = Inbound::text(e, "data.uid");
    const std::string picture = Inbound::text(e, "data.pp");
    if (p.PP)
        p.PP->LoadIMG(picture);
    const std::string name = Inbound::text(e, "data.un");
    if (p.U_Name)
        p.U_Name->text = name;
    const std::string chips = Inbound::text(e, "data.chips");
    if (p.Chips)
        p.Chips->text = NumberText::grouped_text(chips);
    const std::string played = Inbound::text(e, "data.result.gp");
    if (p.Total_Played)
        p.Total_Played->text = played;
    const std::string won = Inbound::text(e, "data.result.gw");
    if (p.Game_Won)
        p.Game_Won->text = won;
}

void Player_Profile_Game::Build(eng::Object& popup) {
    using namespace eng;
    auto& p = popup.add<Player_Profile_Game>();
    p.PP = &IMGLoader::Build(popup, "PP", -220, 90, 140);
    // Each figure is a pair on one y: a right-aligned caption at x 20 and an empty value at x 240.
    // The value alone is returned, since On_Profile fills it later.
    auto label = [&popup](const std::string& name, const std::string& caption, float y) {
        ui::text(popup, name + "_Label", caption, {20, y}, {180, 34}, 22, ui::kWhite, Align::Right);
        return ui::text(popup, name, "", {240, y}, {220, 34}, 24, ui::kGold, Align::Left).get<Text>();
    };
    p.U_Name = ui::name_text(popup, "U_Name", {80, 180}, {440, 44}, 30, ui::kWhite, Align::Left).get<Text>();
    p.Chips = label("Chips", "Chips", 120);
    p.Total_Played = label("Total_Played", "Games played", 75);
    p.Game_Won = label("Game_Won", "Games won", 30);
    p.Add_Friend = &ui::button(
        popup, "Add_Friend", "Add Friend", {-215, -80}, {230, 60}, [&p] { p.On_Clk_Add(); }, kGreen);
    p.Block = &ui::button(popup, "Block", "Block", {30, -80}, {200, 60}, [&p] { p.On_Block(); });
    p.Chat = &ui::button(popup, "Chat", "Chat", {250, -80}, {180, 60}, nullptr, kGrey);
    Object& answer = ui::node(popup, "Friend_request", {-150, -160}, {400, 70});
    ui::text(answer, "Title", "Wants to be your friend", {0, 45}, {400, 30}, 20);
    ui::button(
        answer, "Accept", "Accept", {-95, 0}, {170, 56}, [&p] { p.On_Clk_Accept_Reject("Accept"); }, kGreen);
    ui::button(answer, "Reject", "Reject", {95, 0}, {170, 56}, [&p] { p.On_Clk_Accept_Reject("Reject"); });
    answer.set_active(false);
    p.Friend_request = &answer;
}
