/*
 * Checks the positions of the built table by arithmetic, without drawing anything. Each object's
 * rectangle is worked out on the canvas from the positions of its parents, and pairs of rectangles
 * are then tested for overlap or containment. The table is joined with all five seats taken.
 */
#include "TableFixture.h"

namespace {

// An object's rectangle on the canvas, as laid out (scales that animate popups open are left out).
struct Rect {
    float x0, y0, x1, y1;
    // Rectangles that merely share an edge do not overlap, and inside allows a shared edge as
    // well.
    bool overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool inside(const Rect& o) const { return x0 >= o.x0 && x1 <= o.x1 && y0 >= o.y0 && y1 <= o.y1; }
};
// Positions are offsets from the parent's centre, so adding them up to the root gives the centre
// on the canvas. dy shifts the result, to test a place the object moves to later. Since scale is
// ignored, a popup that is closed at scale 0 is still measured at its full size.
Rect rect_of(const eng::Object& o, float dy = 0) {
    float x = 0, y = dy;
    for (const eng::Object* a = &o; a; a = a->parent()) {
        x += a->position.x;
        y += a->position.y;
    }
    return {x - o.size.x / 2, y - o.size.y / 2, x + o.size.x / 2, y + o.size.y / 2};
}

struct Layout : TableFixture {
    void SetUp() override {
        TableFixture::SetUp();
        Join(JoinAnswer(Ring(0, {1, 2, 3, 4}), 100));
    }
    // A missing path is recorded as a failure and an empty object is returned, so the test can go
    // on to its other checks. The object is static because a reference to it is handed out.
    const eng::Object& at(const std::string& path) {
        const eng::Object* o = t.find(path);
        EXPECT_NE(o, nullptr) << path;
        static const eng::Object none("none");
        return o ? *o : none;
    }
};

TEST_F(Layout, NothingOnTheTableLiesOverSomethingElse) {
    const std::string seats = "Game_Controller/Player_Manager/";
    std::vector<Rect> badges;
    // The badges of all the seats are collected first, as a button could cover the badge of a seat
    // other than the nearest one.
    for (int i = 0; i < 5; ++i) {
        const std::string s = seats + std::to_string(i) + "/";
        SCOPED_TRACE(s);
        const Rect ring = rect_of(at(s + "Timer_IMG")), name = rect_of(at(s + "Profile_Name"));
        const Rect win = rect_of(at(s + "Win"));
        EXPECT_FALSE(ring.overlaps(name)) << "the turn ring covers the name";
        for (const char* b : {"Andar_Bid", "Bahar_Bid"}) {
            const Rect badge = rect_of(at(s + b));
            badges.push_back(badge);
            EXPECT_FALSE(win.overlaps(badge)) << "the WIN mark covers " << b;
            EXPECT_FALSE(ring.overlaps(badge)) << "the turn ring covers " << b;
        }
    }
    for (const char* button : {"Game_Controller/Chat", "Game_Controller/Menu", "Game_Controller/SwitchTableButton"})
        for (const Rect& badge : badges)
            EXPECT_FALSE(rect_of(at(button)).overlaps(badge)) << button << " covers a bet badge";
    // The own result rises beside the own seat, not over its badges.
    const eng::Object& own = at("Deal_Result/Own_Result");
    // The amount moves upwards while it is shown, so it is tested both at rest and raised by 60.
    for (float rise : {0.0f, 60.0f})
        for (const char* b : {"Andar_Bid", "Bahar_Bid"})
            EXPECT_FALSE(rect_of(own, rise).overlaps(rect_of(at(seats + "0/" + b)))) << rise;
}

TEST_F(Layout, TheChatKeepsItsButtonsInsideAndLeavesTheBettingPanelFree) {
    const eng::Object& chat = at("Table_Chat_Manager");
    const Rect panel = rect_of(chat);
    for (const char* part : {"Send", "Chat_Close", "Enter_Message", "Chat_Parent", "Parent"})
        EXPECT_TRUE(rect_of(at(std::string("Table_Chat_Manager/") + part)).inside(panel)) << part;
    const eng::Object& bets = at("Game_Controller/Footer/Bet_Handler");
    // The panel is shut at this point. Adding kOpenY minus its current height replaces that height
    // with kOpenY, and the parents' offsets are added as usual.
    const Rect open = rect_of(bets, Bet_Handler::kOpenY - bets.position.y);
    EXPECT_FALSE(panel.overlaps(open)) << "the chat covers the open betting panel";
    // The betting panel lies over the popups' shade, under the menu.
    const auto& children = at("Game_Controller").children();
    // The place among the siblings decides what covers what: a later child lies over an earlier
    // one.
    auto index = [&](const std::string& name) {
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i]->name == name)
                return static_cast<int>(i);
        return -1;
    };
    EXPECT_GT(index("Footer"), index("Pop_Up_Manager_Game"));
    EXPECT_LT(index("Footer"), index("Menu_Popup"));
}

} // namespace
