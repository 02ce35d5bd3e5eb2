/*
 * Shows the winner banner and the player's own net result by polling the ledger in update(), not
 * by being called when a result arrives. It compares the ledger's winner and results value with
 * the last ones it saw, and a change starts a delay before anything appears. start() first takes
 * the current results value and the text's resting height, which show_own() relies on.
 */
#include "table/Deal_Result.h"

#include "core/Game_Config.h"
#include "core/NumberText.h"
#include "platform/Object.h"
#include "platform/Tweens.h"
#include "platform/Widgets.h"
#include "platform/World.h"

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

void Deal_Result::start() {
    if (Own_Result)
        rest_y_ = Own_Result->position.y;
    // Only what comes after the table opens is shown.
    if (const Game_Config* c = Game_Config::Instance)
        results_ = c->ledger.results();
    if (Winner)
        Winner->set_active(false);
    if (Own_Result)
        Own_Result->set_active(false);
}

void Deal_Result::update() {
    const Game_Config* c = Game_Config::Instance;
    if (!c)
        return;
    const Ledger& ledger = c->ledger;
    // The banner names the winning side once its card has landed, in the countdown's place: hidden while the
    // countdown shows, until the next deal's first card.
    if (ledger.winner() != winner_) {
        winner_ = ledger.winner();
        landed_ = false;
        auto& w = eng::world();
        // When the winner goes back to -1 no new timer is started, so the pending one has to be
        // cancelled here.
        w.cancel_invoke(object(), "Winner");
        if (winner_ >= 0)
            w.invoke(
                object(), kCardLands, [this] { landed_ = true; }, "Winner");
    }
    if (Winner && Winner_Txt) {
        const bool show = winner_ >= 0 && landed_ && !(Countdown && Countdown->shown());
        if (show)
            Winner_Txt->text = winner_ == 0 ? "ANDAR WINS" : "BAHAR WINS";
        Winner->set_active(show);
    }

    if (ledger.results() != results_) {
        results_ = ledger.results();
        // The net is copied into the callback, so the delayed text does not depend on what the
        // ledger's lines hold by then.
        for (const Ledger::Line& line : ledger.lines())
            if (line.own)
                eng::world().invoke(
                    object(), kShowAfter, [this, net = line.net] { show_own(net); }, "Own_Result");
    }
}

void Deal_Result::show_own(long long net) {
    if (!Own_Result)
        return;
    if (auto* t = Own_Result->get<eng::Text>()) {
        t->text = Signed(net);
        // A net of 0 takes the gain colour.
        t->color = net >= 0 ? kGain : kLoss;
    }
    auto& w = eng::world();
    // Ends a rise still under way and returns the text to its resting height, so that results in
    // quick succession do not start from ever higher up.
    w.tweens().forget(*Own_Result);
    Own_Result->position.y = rest_y_;
    Own_Result->set_active(true);
    w.tweens().to(*Own_Result, eng::TweenKind::Move, {Own_Result->position.x, rest_y_ + Rise, 0}, 1.2f,
                  eng::Ease::InOutExpo);
    // Drops the hide timer of an earlier result, which would be due before this one has had its
    // full time.
    w.cancel_invoke(object(), "Own_Result_Hide");
    w.invoke(
        object(), kShowFor, [this] { Own_Result->set_active(false); }, "Own_Result_Hide");
}
