/*
 * Fills the result popup with the last game's chip result and a row of promotion tiles. Build
 * creates the objects and stores pointers to them; update notices a new showing and calls Fill,
 * which reads Game_Config and binds the tile buttons; a press then goes through On_Clk_It to the
 * store page. Tiles and promotions are matched by position, so the shorter of the two lists limits
 * how many are filled.
 */
#include "lobby/Custom_Adds.h"

#include "common/IMGLoader.h"
#include "core/Game_Config.h"
#include "core/SoundManager.h"
#include "lobby/StorePage.h"
#include "platform/Ui.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace {

void bind_only(eng::Button* button, std::function<void()> fn) {
    if (!button)
        return;
    // Filled again on every showing: one binding, not one more each time.
    button->on_click.clear();
    button->add_listener(std::move(fn));
}

} // namespace

std::string Custom_Adds::header_for(std::int64_t n) {
    // Negating in unsigned arithmetic keeps the smallest 64-bit value from overflowing; -250
    // becomes 250.
    if (n < 0)
        return "Bad Luck! You lost <color=yellow> " + std::to_string(0ULL - static_cast<unsigned long long>(n)) +
               " </color> Chips.";
    // Nothing won is no reason for congratulations.
    if (n == 0)
        return "No chips won or lost.";
    return "Congratulation! You Won <color=yellow> " + std::to_string(n) + " </color> Chips.";
}

void Custom_Adds::update() {
    // Controllers update only while shown: a gap in the frames means the popup has just become visible.
    const long frame = eng::world().frame_count();
    // last_frame_ starts at -2, so the first update fills too: frame 0 is not -1. After frames 10
    // and 11, frame 12 does nothing, but frame 20 fills again.
    if (frame != last_frame_ + 1)
        Fill();
    last_frame_ = frame;
}

void Custom_Adds::Fill() {
    auto* config = Game_Config::Instance;
    if (!config)
        return;
    if (Heder)
        Heder->text = header_for(config->Chips_After_Game);
    const auto& ads = config->Custom_AD_List;
    for (size_t i = 0; i < ads.size() && i < Pre_.size(); ++i) {
        eng::Object* tile = Pre_[i];
        if (!tile || tile->children().size() < 2)
            continue;
        eng::Object& picture = *tile->children()[0];
        if (auto* loader = picture.get<IMGLoader>())
            loader->LoadIMG(ads[i].Photo);
        // Copied, because the click handlers run later, when the list entry may have been
        // replaced.
        const std::string package = ads[i].Package_Name;
        bind_only(picture.get<eng::Button>(), [this, package] { On_Clk_It(package); });
        bind_only(tile->get<eng::Button>(), [this, package] { On_Clk_It(package); });
        if (auto* name = tile->children()[1]->get<eng::Text>())
            name->text = ads[i].Name;
    }
}

void Custom_Adds::On_Clk_It(const std::string& package) {
    SoundManager::Click();
    StorePage::Open(package);
}

Custom_Adds& Custom_Adds::Build(eng::Object& popup, int tiles) {
    namespace ui = eng::ui;
    auto& self = popup.add<Custom_Adds>();
    // Clear above the "More games" label that its holder may put over the tiles.
    self.Heder = ui::text(popup, "Heder", "", {0, 150}, {700, 60}, 30).get<eng::Text>();
    eng::Object& row = ui::node(popup, "Pre_", {0, -40}, {700, 200});
    const float pitch = 220;
    for (int i = 0; i < tiles; ++i) {
        // Centres the row: three tiles land at -220, 0 and 220, two at -110 and 110.
        const float x = (static_cast<float>(i) - static_cast<float>(tiles - 1) / 2) * pitch;
        eng::Object& tile = ui::button(row, "Tile_" + std::to_string(i), {}, {x, 0}, {200, 190}, {}, ui::kPanel);
        // The picture goes in before the name, since Fill takes them as children 0 and 1.
        IMGLoader& picture = IMGLoader::Build(tile, "Photo", 0, 20, 120, false);
        picture.object().add<eng::Button>();
        ui::text(tile, "Name", "", {0, -70}, {190, 36}, 20);
        self.Pre_.push_back(&tile);
    }
    return self;
}
