#include "table/CardFlight.h"

#include <algorithm>

#include "platform/Tweens.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace {

// What a row shows, and one more: the card that slides out while the newest one lands.
size_t kept(size_t places) {
    return places + 1;
}

float place_x(const std::vector<float>& places, int n) {
    return (places.empty() ? 0 : places.front()) + CardFlight::kPitch * static_cast<float>(n);
}

} // namespace

int CardFlight::Shift(int count, size_t places) {
    return std::max(0, count - static_cast<int>(places));
}

void CardFlight::Launch(eng::Object& flying, const std::vector<float>& places, float y, int n) {
    auto& tweens = eng::world().tweens();
    flying.position = {0, 201, 0};
    flying.scale = {0.6f, 0.6f, 0.6f};
    flying.rotation = {0, 0, 180};
    flying.set_active(true);
    tweens.to(flying, eng::TweenKind::Scale, {1, 1, 1}, 0.5f, eng::Ease::Linear);
    float x = 0;
    if (!places.empty())
        x = places[static_cast<size_t>(std::clamp(n, 0, static_cast<int>(places.size()) - 1))];
    tweens.to(flying, eng::TweenKind::Move, {x, y, 0}, 0.5f, eng::Ease::Linear);
}

void CardFlight::Slide(eng::Object& row, int k, float speed, std::function<void(eng::Vec2)> step) {
    auto& tweens = eng::world().tweens();
    // One slide at a time per row: the newer one takes over from where the row is; the row's other tweens run on.
    tweens.value(row, {row.position.x, row.position.y}, {-kPitch * static_cast<float>(k), 0}, speed, 0.1f,
                 std::move(step), {}, "shift");
}

eng::Object& CardFlight::Land(eng::Object& row, eng::ObjectPool& cards, const std::vector<float>& places, int n) {
    eng::Object& made = eng::world().instantiate(cards, row, "Card");
    made.position = {place_x(places, n), 0, 0};
    // From the newest back: the cards that went this frame are the oldest, so the walk ends at the first of
    // them once the row holds what it shows; a burst of landings between two frames stays linear.
    const auto& shown = row.children();
    size_t live = 0;
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        eng::Object& c = **it;
        if (c.destroy_pending()) {
            if (live >= kept(places.size()))
                break;
            continue;
        }
        if (++live > kept(places.size()))
            c.destroy();
    }
    return made;
}

int CardFlight::Rebuild(eng::Object& row, eng::ObjectPool& cards, const std::vector<float>& places,
                        const std::vector<std::string>& pictures) {
    const int count = static_cast<int>(pictures.size());
    const int k = Shift(count, places.size());
    eng::world().tweens().forget(row);
    row.position = {-kPitch * static_cast<float>(k), 0, 0};
    for (int n = std::max(0, count - static_cast<int>(places.size())); n < count; ++n) {
        eng::Object& made = eng::world().instantiate(cards, row, "Card");
        made.position = {place_x(places, n), 0, 0};
        if (auto* image = made.get<eng::Image>()) {
            image->sprite = pictures[static_cast<size_t>(n)];
            image->enabled = !image->sprite.empty();
        }
    }
    return k;
}
