#include "platform/Ui.h"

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

Object& button(Object& parent, const std::string& name, const std::string& caption, Vec2 pos, Vec2 size,
               std::function<void()> on_click, Color color) {
    Object& o = image(parent, name, pos, size, color, "button");
    auto& b = o.add<Button>();
    if (on_click)
        b.add_listener(std::move(on_click));
    if (!caption.empty())
        text(o, "Text", caption, {}, size, static_cast<int>(std::min(30.0f, size.y * 0.5f)));
    return o;
}

Object& popup(Object& parent, const std::string& name, Vec2 size, Color color) {
    Object& o = node(parent, name, {}, {1280, 720});
    // The shade swallows clicks meant for what is underneath.
    Object& shade = image(o, "Shade", {}, {1280, 720}, kShade);
    shade.add<Button>();
    image(o, "Panel", {}, size, color, "panel");
    return o;
}

} // namespace eng::ui
