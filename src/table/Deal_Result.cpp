#include "table/Deal_Result.h"

#include "core/Game_Config.h"
#include "core/NumberText.h"
#include "platform/Object.h"
#include "platform/Tweens.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "table/Game_Controller.h"
#include "table/Player_Manager.h"
#include "table/SeatWidget.h"

namespace {
constexpr eng::Color kGain{0.35f, 0.95f, 0.45f, 1};
constexpr eng::Color kLoss{1.0f, 0.4f, 0.35f, 1};
} // namespace

std::string Deal_Result::Grouped(long long amount) {
    return NumberText::grouped(amount);
}

std::string Deal_Result::Signed(long long amount) {
    return NumberText::signed_grouped(amount);
}

long long Deal_Result::Net(long long stakes, int win_amount, int loss_amount) {
    // The stakes left the balance when betting; a winning line pays back its payout less its loss. A stake not
    // seen here (a deal joined late) is the losing line's loss.
    if (win_amount < 1)
        return -std::max<long long>(stakes, loss_amount);
    return static_cast<long long>(win_amount) - loss_amount - stakes;
}

int Deal_Result::Highlighted_Side(const eng::Object* andar, const eng::Object* bahar) {
    auto has = [](const eng::Object* row) {
        if (row)
            for (const auto& card : row->children())
                if (const auto* img = card->get<eng::Image>();
                    img && img->sprite.size() > 3 && img->sprite.ends_with("_hl"))
                    return true;
        return false;
    };
    return has(andar) ? 0 : has(bahar) ? 1 : -1;
}

size_t Deal_Result::Cards(const eng::Object* row) {
    size_t n = 0;
    if (row)
        for (const auto& card : row->children())
            n += card->active();
    return n;
}

void Deal_Result::start() {
    if (Own_Result)
        rest_y_ = Own_Result->position.y;
    if (const Game_Config* c = Game_Config::Instance)
        last_chips_ = c->Chips;
    if (Winner)
        Winner->set_active(false);
    if (Own_Result)
        Own_Result->set_active(false);
}

void Deal_Result::update() {
    const Game_Config* c = Game_Config::Instance;
    const Player_Manager* seats = Player_Manager::Inst;
    if (!c || !seats)
        return;
    // A stake leaves the balance as it is placed; the win is settled only after the result.
    const bool lines = !seats->After_Win.empty();
    if (!lines && c->Chips < last_chips_)
        stakes_ += last_chips_ - c->Chips;
    last_chips_ = c->Chips;

    // The winning card is shown highlighted in its row. The banner takes the countdown's place until the next
    // countdown shows, or the next deal's first card lands.
    if (Winner && Winner_Txt) {
        const Game_Controller* table = Game_Controller::Inst;
        const int side = table ? Highlighted_Side(table->Andar, table->Bahar) : -1;
        if (side >= 0) {
            Winner_Txt->text = side == 0 ? "ANDAR WINS" : "BAHAR WINS";
            Winner->set_active(true);
        } else if (table && Cards(table->Andar) + Cards(table->Bahar) > 0) {
            Winner->set_active(false);
        }
        if (Countdown && Countdown->shown())
            Winner->set_active(false);
    }

    if (lines && !had_lines_) {
        const auto* own = seats->Players.empty() ? nullptr : seats->Widget(0);
        for (const For_Win& line : seats->After_Win)
            if (own && !own->ID.empty() && line.Slot == own->slot_No) {
                const long long net = Net(stakes_, line.Win_Amount, line.Loss_Amount);
                eng::world().invoke(
                    object(), kShowAfter, [this, net] { show_own(net); }, "Own_Result");
            }
        stakes_ = 0;
    }
    if (!lines && had_lines_)
        stakes_ = 0; // a new deal
    had_lines_ = lines;
}

void Deal_Result::show_own(long long net) {
    if (!Own_Result)
        return;
    if (auto* t = Own_Result->get<eng::Text>()) {
        t->text = Signed(net);
        t->color = net >= 0 ? kGain : kLoss;
    }
    auto& w = eng::world();
    w.tweens().forget(*Own_Result);
    Own_Result->position.y = rest_y_;
    Own_Result->set_active(true);
    w.tweens().to(*Own_Result, eng::TweenKind::Move, {Own_Result->position.x, rest_y_ + Rise, 0}, 1.2f,
                  eng::Ease::InOutExpo);
    w.cancel_invoke(object(), "Own_Result_Hide");
    w.invoke(
        object(), kShowFor, [this] { Own_Result->set_active(false); }, "Own_Result_Hide");
}
