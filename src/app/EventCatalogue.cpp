/*
 * Holds the fixed table that links each wire code to its direction, a description, the function
 * that takes its answer and, for some rows, a scene name. build_connection_object passes it to the
 * SocketEventReceiver once, so adding or rerouting an event means changing one row here. Rows
 * marked Out have a null handler, while the In and Both rows each have one. Several codes may
 * share a handler: GSP and TPSP both end in SignInAnswer::Handle, FBST and SBST in
 * DealAnswers::BettingWindow. The rows are in alphabetical order, ignoring case.
 */
#include "app/EventCatalogue.h"

#include <array>

#include "lobby/BalanceAnswer.h"
#include "lobby/Chips_History_Manager.h"
#include "lobby/Daily_Bonus_Manager.h"
#include "lobby/Leaderboard_manager.h"
#include "lobby/Player_Profile_Menu.h"
#include "net/SignInAnswer.h"
#include "social/FriendListAnswer.h"
#include "social/Friend_List_Manager.h"
#include "social/Invited_Popup.h"
#include "social/Notification_Manager.h"
#include "social/Player_Profile_Game.h"
#include "table/BetAnswer.h"
#include "table/ChatAnswer.h"
#include "table/DealAnswers.h"
#include "table/SeatAnswers.h"

namespace {
using D = SocketEventReceiver::Direction;
using Code = SocketEventReceiver::Code;
// The same string under which RegisterScenes registers the table's scene; keep the two equal. Not
// every table event carries it: JT, RL and SU name no scene, while UP, a profile request, does.
constexpr std::string_view kTable = "Game";
// Matches the name of the home scene in RegisterScenes. CH, DB, LB, LFR and NL carry it; the
// others without kTable leave the field at its default.
constexpr std::string_view kHome = "Home";

// One table of every code both ways; a handler is filled in when its feature exists.
const std::array kCatalogue{
    Code{"AFR", D::Out, "accept or reject a friend request", nullptr},
    Code{"BIDCARD", D::In, "the middle card of the deal", &DealAnswers::BidCard, kTable},
    Code{"BU", D::Out, "block a player", nullptr},
    Code{"CH", D::Both, "chips history", &Chips_History_Manager::Answer, kHome},
    Code{"DB", D::Both, "daily bonus status", &Daily_Bonus_Manager::Answer, kHome},
    Code{"DBC", D::Both, "collect the daily bonus", &BalanceAnswer::Handle},
    Code{"EUN", D::Both, "change the display name", &Player_Profile_Menu::Answer},
    Code{"FBST", D::In, "the first betting window opens", &DealAnswers::BettingWindow, kTable},
    Code{"FL", D::Both, "friend list", &FriendListAnswer::Handle},
    Code{"GSM", D::Both, "chat message at the table", &ChatAnswer::Handle, kTable},
    Code{"GSP", D::Both, "guest sign-in", &SignInAnswer::Handle},
    Code{"GST", D::In, "a new deal's start timer", &DealAnswers::StartTimer, kTable},
    Code{"IF", D::Both, "invite a friend to the table", &Invited_Popup::On_Invite},
    Code{"JFT", D::Out, "join a given room", nullptr},
    Code{"JT", D::Both, "join a table", &SeatAnswers::JoinTable},
    Code{"LB", D::Both, "leaderboard", &Leaderboard_manager::Answer, kHome},
    Code{"LFR", D::Both, "received friend requests", &Friend_List_Manager::On_Request_List, kHome},
    Code{"logout", D::In, "the server ends the login", &SignInAnswer::handle_logout},
    Code{"NC", D::Both, "unread notification count", &Notification_Manager::On_Count},
    Code{"NL", D::Both, "notification list", &Notification_Manager::On_List, kHome},
    Code{"NU", D::In, "a new player sat down", &SeatAnswers::NewUser, kTable},
    Code{"RJ", D::Out, "rejoin a table", nullptr},
    Code{"RL", D::Both, "leave the table", &SeatAnswers::RoomLeave},
    Code{"RN", D::Out, "remove a notification", nullptr},
    Code{"SB", D::Both, "place a bet", &BetAnswer::Handle, kTable},
    Code{"SBST", D::In, "the second betting window opens", &DealAnswers::BettingWindow, kTable},
    Code{"SFR", D::Out, "send a friend request", nullptr},
    Code{"SM", D::Out, "personal message from home", nullptr},
    Code{"SU", D::Both, "stand up", &SeatAnswers::StandUp},
    Code{"TC", D::In, "a card dealt", &DealAnswers::DealtCard, kTable},
    Code{"TPSP", D::Both, "Facebook sign-in", &SignInAnswer::Handle},
    Code{"UBU", D::Out, "unblock a player", nullptr},
    Code{"UF", D::Out, "remove a friend", nullptr},
    Code{"UP", D::Both, "another player's profile", &Player_Profile_Game::On_Profile, kTable},
    Code{"URC", D::Both, "credit reward chips", &BalanceAnswer::Handle},
    Code{"WIN", D::In, "the deal's result per seat", &DealAnswers::Result, kTable},
};
} // namespace

// The span points into an array with static storage, so it stays valid after the call and nothing
// is copied. The array is const but not constexpr, so its declaration alone does not promise that
// it is ready for another file's static initialisers; call this at run time.
std::span<const SocketEventReceiver::Code> EventCatalogue() {
    // The array's length is deduced from its rows and carried into the span, so a new row needs no
    // count changed.
    return kCatalogue;
}
