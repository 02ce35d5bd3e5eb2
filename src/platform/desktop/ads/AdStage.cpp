/*
 * Builds and drives a single overlay that stands in for full-screen ads, plus a banner strip.
 * present() stores the showing and opens the overlay; the buttons then lead to watch_end(), skip()
 * or close(), which call back the network that asked. One showing is active at a time, and
 * skipping, closing or withdrawing it frees the stage for the next. The stage lives under the
 * world's persistent root and is found again by name.
 */
#include "platform/desktop/ads/AdStage.h"

#include "platform/Log.h"
#include "platform/Ui.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace eng {

// Returns the stage, building it on first use. The name given to instantiate() must stay the one
// searched for here and in the other lookups, or they would miss the stage.
AdStage* AdStage::ensure() {
    World& w = world();
    if (Object* existing = w.persistent_root().find("Ad_Stage"))
        if (auto* s = existing->get<AdStage>())
            return s;
    Object& root = w.instantiate(
        [](Object& r) {
            r.size = {1280, 720};
            auto& stage = r.add<AdStage>();
            Object& overlay = ui::popup(r, "Ad_Overlay", {900, 560}, Color{0.02f, 0.02f, 0.05f, 0.97f});
            stage.title_ = ui::text(overlay, "Ad_Title", "", {0, 200}, {860, 60}, 40, ui::kGold).get<Text>();
            stage.unit_ = ui::text(overlay, "Ad_Unit", "", {0, 130}, {860, 40}, 22).get<Text>();
            ui::text(overlay, "Ad_Label", "Advertisement (simulated)", {0, 40}, {860, 40}, 26);
            // The button handlers capture the stage by reference; they sit on children of the
            // object that holds it.
            stage.watch_button_ = &ui::button(overlay, "Ad_Watch_End", "Watch to the end", {0, -80}, {380, 70},
                                              [&stage] { stage.watch_end(); });
            stage.skip_button_ = &ui::button(
                overlay, "Ad_Skip", "Skip", {-240, -200}, {220, 64}, [&stage] { stage.skip(); },
                Color{0.3f, 0.3f, 0.35f, 1});
            ui::button(
                overlay, "Ad_Close", "Close", {240, -200}, {220, 64}, [&stage] { stage.close(); },
                Color{0.3f, 0.3f, 0.35f, 1});
            overlay.set_active(false);
            stage.overlay_ = &overlay;
            Object& banner = ui::image(r, "Ad_Banner", {0, -315}, {728, 90}, Color{0.9f, 0.9f, 0.95f, 1});
            stage.banner_text_ = ui::text(banner, "Text", "", {}, {700, 80}, 24, ui::kBlack).get<Text>();
            banner.set_active(false);
            stage.banner_ = &banner;
        },
        w.persistent_root(), "Ad_Stage");
    return root.get<AdStage>();
}

Object& AdStage::anchor() {
    return ensure()->object();
}

bool AdStage::present(Showing showing) {
    AdStage* s = ensure();
    // A second ad is refused, not queued, and its callbacks are dropped uncalled. The caller
    // learns of it from the result.
    if (s->active_) {
        Log::write("ad stage: " + showing.title + " not shown, another ad is showing");
        return false;
    }
    s->current_ = std::move(showing);
    s->active_ = true;
    s->watched_ = false;
    s->title_->text = s->current_.title;
    s->unit_->text = s->current_.unit;
    s->refresh();
    s->overlay_->set_active(true);
    return true;
}

// Only looks, so asking neither needs a world nor builds a stage.
bool AdStage::showing() {
    auto* w = World::current_or_null();
    if (!w)
        return false;
    Object* o = w->persistent_root().find("Ad_Stage");
    auto* s = o ? o->get<AdStage>() : nullptr;
    return s && s->active_;
}

void AdStage::show_banner(const std::string& caption) {
    AdStage* s = ensure();
    s->banner_text_->text = caption;
    s->banner_->set_active(true);
}

void AdStage::hide_banner() {
    ensure()->banner_->set_active(false);
}

void AdStage::withdraw(const void* owner) {
    auto* w = World::current_or_null();
    if (!w)
        return;
    Object* o = w->persistent_root().find("Ad_Stage");
    auto* s = o ? o->get<AdStage>() : nullptr;
    // Another network's ad stays up: only the owner of the current showing can take it down.
    if (!s || !s->active_ || s->current_.owner != owner)
        return;
    s->current_ = {};
    s->active_ = false;
    s->overlay_->set_active(false);
}

void AdStage::refresh() {
    // Once the ad is watched both buttons go, which leaves Close as the only way out.
    watch_button_->set_active(current_.rewarded && !watched_);
    skip_button_->set_active(current_.skippable && !watched_);
}

void AdStage::watch_end() {
    if (!active_ || watched_ || !current_.rewarded)
        return;
    watched_ = true;
    refresh();
    // Runs a copy, because the showing stays in place until the overlay is closed, and the handler
    // might cause it to be replaced while running.
    if (auto fn = current_.on_watch_end)
        fn();
}

void AdStage::skip() {
    if (!active_ || watched_ || !current_.skippable)
        return;
    // The handler is moved out and the stage cleared before the call, so the handler can present
    // another ad at once. Called first, it would find the stage still busy.
    auto fn = std::move(current_.on_skip);
    current_ = {};
    active_ = false;
    overlay_->set_active(false);
    if (fn)
        fn();
}

void AdStage::close() {
    if (!active_)
        return;
    auto fn = std::move(current_.on_close);
    // Saved before the handler runs, since a new showing presented from it resets the flag.
    const bool watched = watched_;
    current_ = {};
    active_ = false;
    overlay_->set_active(false);
    if (fn)
        fn(watched);
}

} // namespace eng
