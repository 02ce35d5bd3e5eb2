#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Http.h"
#include "platform/Utf8.h"
#include "platform/Vec.h"

namespace eng {

enum class Align { Left, Center, Right };

// The widgets that are plain values reset by copying a freshly built one of their kind.
template <class W> bool assign_same(W& self, const Component& fresh) {
    auto* same = dynamic_cast<const W*>(&fresh);
    if (!same)
        return false;
    self = *same;
    return true;
}

// A text; rich-text colour tags ("<color=yellow>...</color>") stay in the text and are drawn by the backend,
// unless the text is plain (what another player wrote is shown as written, never read as tags).
class Text : public Component {
public:
    explicit Text(std::string text = {}, int font_size = 24) : text(std::move(text)), font_size(font_size) {}
    std::string text;            // default ""
    int font_size = 24;          // canvas units
    Color color{1, 1, 1, 1};     // default white
    Align align = Align::Center; // default centred
    bool bold = false;           // default regular
    bool rich = true;            // default: tags are read
    // Drawn on one line in its rectangle's width: shrunk down to 3/4 of its size when too wide, then cut with an
    // ellipsis (names, amounts, captions). Default false: wrapped at the width.
    bool one_line = false;
    bool reset_from(const Component& fresh) override { return assign_same(*this, fresh); }
};

enum class FillMethod { None, Horizontal, Radial };

// A picture: a named sprite from the backend's atlas, or a downloaded texture, tinted by colour.
class Image : public Component {
public:
    explicit Image(std::string sprite = {}, Color color = {}) : sprite(std::move(sprite)), color(color) {}
    std::string sprite;                       // sprite name, "" for a plain rectangle of the colour
    std::shared_ptr<const ImageData> texture; // a downloaded picture, drawn instead of the sprite when set
    Color color;                              // default opaque white
    float fill = 1;                           // fill amount 0..1 (default 1)
    FillMethod fill_method = FillMethod::None;
    bool enabled = true; // drawn at all (default true)
    bool round = false;  // drawn as a circle (seat pictures, coins)
    bool reset_from(const Component& fresh) override { return assign_same(*this, fresh); }
};

// A button: clicks run its handlers in order while it is interactable.
class Button : public Component {
public:
    bool interactable = true; // default true
    std::vector<std::function<void()>> on_click;
    void add_listener(std::function<void()> fn) { on_click.push_back(std::move(fn)); }
    void click() {
        // Handlers may destroy the scene; copy first.
        auto handlers = on_click;
        for (auto& h : handlers)
            h();
    }
};

// A single-line text entry.
class InputField : public Component {
public:
    std::string text;        // default ""
    std::string placeholder; // shown when empty
    int character_limit = 0; // in characters; 0: no limit
    bool focused = false;
    std::function<void(const std::string&)> on_end_edit;
    std::function<void(const std::string&)> on_submit; // Enter, after the edit has ended
    // Ill-formed bytes become U+FFFD and the limit cuts between characters, so the text is always valid UTF-8.
    void set_text(std::string_view value) {
        text = utf8::valid(value);
        if (character_limit > 0)
            text = utf8::prefix(text, static_cast<size_t>(character_limit));
    }
};

// A horizontal slider.
class Slider : public Component {
public:
    float min = 0; // default 0
    float max = 1; // default 1
    bool whole_numbers = false;
    std::function<void(float)> on_value_changed;
    float value() const { return value_; }
    void set_value(float v) {
        if (v < min)
            v = min;
        if (v > max)
            v = max;
        if (whole_numbers)
            v = static_cast<float>(static_cast<long>(v + (v >= 0 ? 0.5f : -0.5f)));
        if (v == value_)
            return;
        value_ = v;
        if (on_value_changed)
            on_value_changed(value_);
    }

private:
    float value_ = 0;
};

// A rectangle that clips and scrolls its content vertically (row lists).
class ScrollView : public Component {
public:
    float scroll = 0; // content offset in canvas units
};

} // namespace eng
