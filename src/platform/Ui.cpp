#include "platform/Ui.h"

#include "platform/World.h"

namespace eng::ui {

Object& node(Object& parent, const std::string& name, Vec2 pos, Vec2 size) {
    Object& o = parent.add_child(name);
    o.position = {pos.x, pos.y, 0};
    o.size = size;
    return o;
}

Object& image(Object& parent, const std::string& name, Vec2 pos, Vec2 size, Color color, const std::string& sprite) {
    Object& o = node(parent, name, pos, size);
    o.add<Image>(sprite, color);
    return o;
}

Object& text(Object& parent, const std::string& name, const std::string& value, Vec2 pos, Vec2 size, int font_size,
             Color color, Align align) {
    Object& o = node(parent, name, pos, size);
    auto& t = o.add<Text>(value, font_size);
    t.color = color;
    t.align = align;
    return o;
}

Object& name_text(Object& parent, const std::string& name, Vec2 pos, Vec2 size, int font_size, Color color,
                  Align align) {
    Object& o = text(parent, name, "", pos, size, font_size, color, align);
    auto* t = o.get<Text>();
    t->rich = false;
    t->one_line = true;
    return o;
}

Object& button(Object& parent, const std::string& name, const std::string& caption, Vec2 pos, Vec2 size,
               std::function<void()> on_click, Color color) {
    Object& o = image(parent, name, pos, size, color, "button");
    auto& b = o.add<Button>();
    if (on_click)
        b.add_listener(std::move(on_click));
    if (!caption.empty()) {
        // A margin each side; a caption too long for it is made smaller, never run to the edges.
        const float margin = std::min(18.0f, size.x / 8);
        text(o, "Text", caption, {}, {size.x - 2 * margin, size.y}, static_cast<int>(std::min(30.0f, size.y * 0.5f)))
            .get<Text>()
            ->one_line = true;
    }
    return o;
}

Object& popup(Object& parent, const std::string& name, Vec2 size, Color color) {
    Object& o = node(parent, name, {}, {1280, 720});
    closes_on_back(o, {});
    // A panel whose top edge would cut through the screen's title goes down until the title is whole above it
    // (panels taller than that cover the title entirely).
    const float top = size.y / 2;
    if (top > kTitleClear && top < kTitleTop)
        o.position.y = kTitleClear - top;
    image(o, "Panel", {}, size, color, "panel");
    return o;
}

Object& on_off_mark(Object& button, const std::string& off_name) {
    constexpr Vec2 kMark{72, 36};
    const Vec2 at{button.size.x / 2 - kMark.x / 2 - 14, 0};
    if (Object* caption = button.find("Text")) {
        caption->position.x = -(kMark.x + 14) / 2;
        caption->size.x = button.size.x - kMark.x - 28;
    }
    Object& on = image(button, "On", at, kMark, Color{0.15f, 0.6f, 0.3f, 1}, "badge");
    text(on, "Text", "ON", {}, kMark, 20);
    Object& off = image(button, off_name, at, kMark, Color{0.75f, 0.2f, 0.15f, 1}, "badge");
    text(off, "Text", "OFF", {}, kMark, 20);
    return off;
}

Popup& closes_on_back(Object& popup, std::function<void()> close, std::function<bool()> is_open) {
    auto* p = popup.get<Popup>();
    if (!p)
        p = &popup.add<Popup>();
    popup.layer = Layer::Popup;
    // Known to the stack at once, also when built under a live object that nothing wakes.
    if (World* w = popup.world())
        w->popups().add(*p);
    p->close = std::move(close);
    p->is_open = std::move(is_open);
    return *p;
}

void press_back(World& world) {
    if (!world.popups().back())
        world.press_back();
}

} // namespace eng::ui
