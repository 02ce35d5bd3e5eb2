/*
 * Requests and shows the chips ranking. Time_Counter (1 this week, 2 all time) and Level_Counter
 * (1 the Facebook view, 2 the global one) hold the chosen view; Open and On_Clk_Options change
 * them, raise the busy overlay and start the query, either through Menu_UI's GetFriends1 or
 * through Send_All. Answer then reads the entries and fills the podium and the row list. The
 * Facebook view needs a usable sign-in; without it the login button takes the place of the
 * ranking.
 */
#include "lobby/Leaderboard_manager.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "common/IMGLoader.h"
#include "common/Palette.h"
#include "common/TabHighlight.h"
#include "core/BusyOverlay.h"
#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "core/NumberText.h"
#include "core/SoundManager.h"
#include "lobby/Leader_Board_Row.h"
#include "lobby/Menu_UI.h"
#include "net/SocketHandler.h"
#include "platform/Log.h"
#include "platform/RowList.h"
#include "platform/Services.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace {
void show(eng::Object* o, bool on) {
    if (o)
        o->set_active(on);
}
// Every wait of the leaderboard ends with an "LB" answer.
void wait_for_ranking() {
    if (Menu_UI::Inst)
        BusyOverlay::Show(Menu_UI::Inst->Loader, "LB");
}
constexpr eng::Color kOwnRow{0.36f, 0.28f, 0.08f, 1};
constexpr eng::Color kOtherRow = Palette::kRow;
constexpr eng::Color kOwnName{0.98f, 0.78f, 0.25f, 1};
// "cwchips" as a floating-point number in its general form: 2500, 1250.5.
std::string general_number(const std::string& text) {
    try {
        size_t used = 0;
        const double v = std::stod(text, &used);
        // std::stod stops at the first character it cannot use, so "12abc" would pass as 12
        // without this test. The throw is caught below and becomes an InboundError, which Answer
        // handles.
        if (used != text.size())
            throw std::invalid_argument("trailing text");
        std::ostringstream out;
        // Fifteen digits keep large counts out of exponent form, where the default six would turn
        // 2500000 into 2.5e+06.
        out.precision(15);
        out << v;
        return out.str();
    } catch (const std::exception&) {
        throw InboundError("\"cwchips\" is not a number");
    }
}
} // namespace

bool Leaderboard_manager::facebook_scope_usable() {
    auto* fb = eng::world().services().facebook;
    return Menu_UI::signed_in_with_facebook() && fb && fb->is_logged_in();
}

void Leaderboard_manager::update() {
    Login_Wid_FB = facebook_scope_usable();
    // Only a usable sign-in switches the panels here. The opposite case must not hide the ranking,
    // since the global view is shown without Facebook.
    if (Login_Wid_FB) {
        show(Leaderboard, true);
        show(Log_In_button, false);
    }
    tab_highlight(This_week, Time_Counter == 1);
    tab_highlight(All_Time, Time_Counter == 2);
    tab_highlight(National, Level_Counter == 1);
    tab_highlight(Global, Level_Counter == 2);
}

void Leaderboard_manager::Open() {
    Time_Counter = 1;
    Level_Counter = 1;
    Login_Wid_FB = facebook_scope_usable();
    auto& menu = Live(Menu_UI::Inst, "Menu_UI");
    if (Login_Wid_FB) {
        wait_for_ranking(); // first: a query that fails at once hides it again
        menu.GetFriends1(1);
        return;
    }
    show(Log_In_button, true);
    show(Leaderboard, false);
    show(menu.Leaderboard_Screen, true);
}

// Ends a Facebook request that cannot be made: no query was sent whose answer could end the wait,
// so the overlay is hidden here.
void Leaderboard_manager::not_signed_in() {
    Login_Wid_FB = false;
    show(Leaderboard, false);
    show(Log_In_button, true);
    if (Menu_UI::Inst) {
        BusyOverlay::Hide(Menu_UI::Inst->Loader);
        show(Menu_UI::Inst->Leaderboard_Screen, true);
    }
}

void Leaderboard_manager::Send_All(int time_counter) {
    auto& c = Live(Game_Config::Instance, "Game_Config");
    SocketHandler::Send(Envelope::make(
        "LB",
        {{"user_id", c._id}, {"ip", "0.0.0.0"}, {"ltime", time_counter}, {"ltype", 1}, {"tIds", eng::Json::array()}}));
}

void Leaderboard_manager::On_Clk_Options(const std::string& s) {
    SoundManager::Click();
    // Switches the period and keeps the level: the Facebook view goes through GetFriends1, the
    // global one through Send_All.
    auto period = [this](int t) {
        wait_for_ranking();
        Time_Counter = t;
        if (Level_Counter == 1) {
            if (Login_Wid_FB)
                Live(Menu_UI::Inst, "Menu_UI").GetFriends1(t);
            else
                not_signed_in();
        } else {
            Send_All(t);
        }
    };
    // Each button acts only when it changes the view, so pressing the current one sends nothing.
    if (s == "This_Week" && Time_Counter == 2) {
        period(1);
    } else if (s == "All_Time" && Time_Counter == 1) {
        period(2);
    } else if (s == "Facebook" && Level_Counter == 2) {
        wait_for_ranking();
        Level_Counter = 1;
        if (Login_Wid_FB)
            Live(Menu_UI::Inst, "Menu_UI").GetFriends1(Time_Counter);
        else
            not_signed_in();
    } else if (s == "All" && Level_Counter == 1) {
        show(Log_In_button, false);
        show(Leaderboard, true);
        Level_Counter = 2;
        Send_All(Time_Counter);
        wait_for_ranking();
    }
}

namespace {
// One ranking entry as read: a row is filled from it each time it scrolls into view.
struct Entry {
    std::string id, picture, name, chips;
};

// Rank and chips by the period in force, on a podium place as on a row; the player's own entry stands out.
void show_entry(Leader_Board_Row& row, const Entry& entry, std::size_t rank, const std::string& own) {
    row.ID = entry.id;
    if (row.PP)
        row.PP->LoadIMG(entry.picture);
    if (row.Name)
        row.Name->text = entry.name;
    if (row.Index_Number)
        row.Index_Number->text = std::to_string(rank + 1) + ".";
    if (row.Chips_Qnt)
        row.Chips_Qnt->text = NumberText::grouped_text(entry.chips);
    // A row may be filled again with another entry, so both colours are set every time, also back
    // to the plain ones. An empty own id matches no entry.
    const bool mine = !own.empty() && row.ID == own;
    if (auto* back = row.object().get<eng::Image>())
        back->color = mine ? kOwnRow : kOtherRow;
    if (row.Name)
        row.Name->color = mine ? kOwnName : eng::Color{1, 1, 1, 1};
}
} // namespace

void Leaderboard_manager::Answer(const eng::JsonText& e) {
    auto& m = Live(Inst, "Leaderboard_manager");
    auto& menu = Live(Menu_UI::Inst, "Menu_UI");
    show(menu.Leaderboard_Screen, true);
    show(m.Log_In_button, false);
    show(m.Leaderboard, true);
    if (menu.Leader_board_Parent)
        menu.Leader_board_Parent->position = {0, 0, 0};
    for (auto* place : m.First_Three)
        if (auto* row = place ? place->get<Leader_Board_Row>() : nullptr)
            row->Reset();
    const auto& entries = Inbound::array(e, "data");
    const size_t n = entries.size();
    // Four entries give three podium places and one row; three entries give no podium and three
    // rows, ranked from 1.
    const bool podium = n >= 4;
    show(m.First_three_object, podium);
    const size_t first_row = podium ? 3 : 0;
    const int period = m.Time_Counter;
    const std::string own = Game_Config::Instance ? Game_Config::Instance->_id : std::string();
    std::vector<Entry> read;
    // What was read is shown, also when a missing member stops the reading there.
    auto build = [&] {
        for (size_t k = 0; podium && k < 3 && k < read.size(); ++k)
            if (auto* row = m.First_Three[k] ? m.First_Three[k]->get<Leader_Board_Row>() : nullptr)
                show_entry(*row, read[k], k, own);
        if (!menu.Leader_board_Parent)
            return;
        // The difference is unsigned: two entries read with first_row 3 must give 0 rows, not a
        // wrapped number.
        const size_t count = read.size() > first_row ? read.size() - first_row : 0;
        // The row callback runs again on later scrolling, so it takes the entries with it. That
        // empties read, so the podium is filled first and build may run only once.
        eng::rebuild_rows(
            *menu.Leader_board_Parent, menu.Leader_board_Row, "Leader_Board_Row", count, kRowPitch,
            [read = std::move(read), first_row, own](eng::Object& o, size_t k) {
                if (auto* row = o.get<Leader_Board_Row>())
                    show_entry(*row, read[first_row + k], first_row + k, own);
            },
            1);
    };
    try {
        read.reserve(std::min(n, eng::kMaxRows + 3));
        // Three more than kMaxRows, since the podium takes up to three entries out of the list.
        for (size_t k = 0; k < n && read.size() < eng::kMaxRows + 3; ++k) {
            const auto& en = entries[k];
            read.push_back({Inbound::text(en, "_id"), Inbound::text(en, "pp"), Inbound::text(en, "un"),
                            period == 1 ? general_number(Inbound::text(en, "cwchips")) : Inbound::text(en, "chips")});
        }
    } catch (const InboundError&) {
        // Shows the entries before the bad one, then passes the error on.
        build();
        throw;
    }
    // Must come before build, which moves read away and would spoil the count.
    if (read.size() < n)
        eng::Log::write("leaderboard: " + std::to_string(n - read.size()) + " of " + std::to_string(n) +
                        " entries left out");
    build();
}
