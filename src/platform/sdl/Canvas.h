#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "platform/Object.h"
#include "platform/Popup.h"
#include "platform/PopupStack.h"
#include "platform/RowList.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "platform/sdl/Affine.h"
#include "platform/sdl/PieceHash.h"

namespace eng::sdl {

// The 1280 x 720 reference canvas fitted into a window of w x h pixels, letterboxed and centred.
struct Viewport {
    static constexpr float kWidth = 1280;
    static constexpr float kHeight = 720;

    int width = 1280;
    int height = 720;
    float scale = 1; // pixels per canvas unit
    float left = 0;  // the canvas's left edge, in pixels
    float top = 0;   // the canvas's top edge, in pixels

    static Viewport fit(int w, int h) {
        Viewport v;
        v.width = std::max(w, 1);
        v.height = std::max(h, 1);
        v.scale = std::min(static_cast<float>(v.width) / kWidth, static_cast<float>(v.height) / kHeight);
        v.left = (static_cast<float>(v.width) - kWidth * v.scale) / 2;
        v.top = (static_cast<float>(v.height) - kHeight * v.scale) / 2;
        return v;
    }
    // Canvas space (origin at the centre, y up) to window pixels (origin top left, y down).
    Affine canvas_to_pixels() const {
        return Affine::translate(left + kWidth / 2 * scale, top + kHeight / 2 * scale) * Affine::scale(scale, -scale);
    }
};

// A pixel rectangle that drawing is limited to.
struct ClipRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const {
        return p.x >= static_cast<float>(x) && p.y >= static_cast<float>(y) && p.x < static_cast<float>(x + w) &&
               p.y < static_cast<float>(y + h);
    }
    friend bool operator==(const ClipRect&, const ClipRect&) = default;
};

// The widgets of an object that drawing and input look at, found once a frame.
struct CanvasParts {
    Image* image = nullptr;
    Text* text = nullptr;
    Button* button = nullptr;
    InputField* field = nullptr;
    Slider* slider = nullptr;
    ScrollView* scroll = nullptr;

    // A frame looks at every shown object several times: one look at each component, its kind remembered by its
    // dynamic type, instead of a search of the components for each kind of widget.
    static CanvasParts of(const Object& o) {
        CanvasParts p;
        for (auto& c : o.components()) {
            Component* comp = c.get();
            switch (kind_of(*comp)) {
            case Kind::None:
                break;
            case Kind::Image:
                if (!p.image)
                    p.image = static_cast<Image*>(comp);
                break;
            case Kind::Text:
                if (!p.text)
                    p.text = static_cast<Text*>(comp);
                break;
            case Kind::Button:
                if (!p.button)
                    p.button = static_cast<Button*>(comp);
                break;
            case Kind::Field:
                if (!p.field)
                    p.field = static_cast<InputField*>(comp);
                break;
            case Kind::Slider:
                if (!p.slider)
                    p.slider = static_cast<Slider*>(comp);
                break;
            case Kind::Scroll:
                if (!p.scroll)
                    p.scroll = static_cast<ScrollView*>(comp);
                break;
            case Kind::Other:
                // A type made from a widget: found the slow way, first of each kind as Object::get finds it.
                if (!p.image)
                    p.image = dynamic_cast<Image*>(comp);
                if (!p.text)
                    p.text = dynamic_cast<Text*>(comp);
                if (!p.button)
                    p.button = dynamic_cast<Button*>(comp);
                if (!p.field)
                    p.field = dynamic_cast<InputField*>(comp);
                if (!p.slider)
                    p.slider = dynamic_cast<Slider*>(comp);
                if (!p.scroll)
                    p.scroll = dynamic_cast<ScrollView*>(comp);
                break;
            }
        }
        return p;
    }

private:
    // Exactly one of the widgets, no widget, or a type derived from one.
    enum class Kind : unsigned char { None, Image, Text, Button, Field, Slider, Scroll, Other };

    static Kind kind_of(const Component& c) {
        const std::type_info* type = &typeid(c);
        // Few component types exist: a small table by the type's address, filled as types show up.
        struct Slot {
            const std::type_info* type = nullptr;
            Kind kind = Kind::None;
        };
        static Slot table[128];
        size_t i = (reinterpret_cast<std::uintptr_t>(type) >> 4) & 127;
        for (size_t n = 0; n < 128; ++n, i = (i + 1) & 127) {
            if (table[i].type == type)
                return table[i].kind;
            if (!table[i].type) {
                table[i] = {type, classify(c, *type)};
                return table[i].kind;
            }
        }
        return classify(c, *type);
    }

    static Kind classify(const Component& c, const std::type_info& type) {
        if (type == typeid(Image))
            return Kind::Image;
        if (type == typeid(Text))
            return Kind::Text;
        if (type == typeid(Button))
            return Kind::Button;
        if (type == typeid(InputField))
            return Kind::Field;
        if (type == typeid(Slider))
            return Kind::Slider;
        if (type == typeid(ScrollView))
            return Kind::Scroll;
        const bool widget = dynamic_cast<const Image*>(&c) || dynamic_cast<const Text*>(&c) ||
                            dynamic_cast<const Button*>(&c) || dynamic_cast<const InputField*>(&c) ||
                            dynamic_cast<const Slider*>(&c) || dynamic_cast<const ScrollView*>(&c);
        return widget ? Kind::Other : Kind::None;
    }
};

// One shown object as drawn this frame, in draw order.
struct CanvasEntry {
    const Object* object = nullptr;
    Affine transform;       // the object's local space (rectangle centred at 0, y up) to pixels
    Color tint{1, 1, 1, 1}; // multiplies every colour of the object (disabled and pressed buttons)
    int clip = -1;          // index into CanvasFrame::clips, -1 for none
    CanvasParts parts;
    // The local rectangle, -size/2 .. size/2.
    bool contains_local(Vec2 p) const {
        return std::fabs(p.x) <= object->size.x / 2 && std::fabs(p.y) <= object->size.y / 2;
    }
    // The image's fill as drawn: it moves in steps of about a pixel where it shows (the rim of a ring, the end of
    // a bar), so that a running timer changes the window only when its picture does, not in every frame.
    float drawn_fill(const Image& img) const {
        const float fill = img.fill;
        if (img.fill_method == FillMethod::None || fill <= 0 || fill >= 1)
            return fill;
        const float w = object->size.x * std::hypot(transform.a, transform.b),
                    h = object->size.y * std::hypot(transform.c, transform.d);
        const float steps = img.fill_method == FillMethod::Radial ? 3.14159265f * std::min(w, h) : w;
        return steps >= 4 ? std::round(fill * steps) / steps : fill;
    }
};

// The world as a list of shown objects in draw order: the scene first, then the persistent objects over it;
// within a tree, a parent before its children, children in order. Lifted objects (Object::layer) come after both
// trees: the open popups in the stack's order, the stack's shade under the topmost that dims, then busy overlays
// and the toast.
struct CanvasFrame {
    std::vector<CanvasEntry> entries;
    std::vector<ClipRect> clips;
    // Entries before this index are under a popup or a busy overlay: no click and no wheel reaches them.
    size_t reachable_from = 0;
    // A lifted object met in the walk, with what its parent gave it.
    struct Lifted {
        const Object* object;
        Affine parent;
        Color tint;
        int clip;
        int rank;
    };
    std::vector<Lifted> lifted; // scratch of collect()
};

// What a click can land on.
enum class Target { None, Button, Field, Slider };

class Canvas {
public:
    static constexpr Color kDisabledTint{0.55f, 0.55f, 0.55f, 0.75f};
    static constexpr Color kPressedTint{0.8f, 0.8f, 0.8f, 1.0f};

    // `pressed`: the button held down under the pointer, drawn darker.
    static void collect(const World& world, const Viewport& view, const Object* pressed, CanvasFrame& out) {
        out.entries.clear();
        out.clips.clear();
        out.lifted.clear();
        out.reachable_from = 0;
        const Affine root = view.canvas_to_pixels();
        World& w = const_cast<World&>(world);
        // What a handler opened since the last frame is on top already.
        w.popups().sync();
        const PopupStack& stack = w.popups();
        for (auto& c : w.scene_root().children())
            walk(*c, root, Color{1, 1, 1, 1}, -1, pressed, stack, out);
        for (auto& c : w.persistent_root().children())
            walk(*c, root, Color{1, 1, 1, 1}, -1, pressed, stack, out);
        // Lifted trees by rank, lowest first; a popup inside a popup is met while its holder is walked. Nothing
        // under the topmost popup or a busy overlay is reachable: the shade under the topmost that dims is drawn,
        // and a click on it (or on a popup's own shade) lands nowhere.
        const Popup* dimmed = stack.dimmed();
        const Popup* top = stack.top();
        while (!out.lifted.empty()) {
            auto next = std::min_element(out.lifted.begin(), out.lifted.end(),
                                         [](auto& a, auto& b) { return a.rank < b.rank; });
            const CanvasFrame::Lifted l = *next;
            out.lifted.erase(next);
            if (dimmed && l.object == &dimmed->object())
                out.entries.push_back({&stack.shade(), root, Color{1, 1, 1, 1}, -1, CanvasParts::of(stack.shade())});
            const bool busy = l.rank >= PopupStack::kBusyRank && l.rank < PopupStack::kToastRank;
            if (busy || (top && l.object == &top->object()))
                out.reachable_from = out.entries.size();
            walk(*l.object, l.parent, l.tint, l.clip, pressed, stack, out, l.object);
        }
    }

    // A hash of everything in the frame that decides what is drawn: where each shown object is, its tint and clip,
    // and its widgets' values. Two frames of the same look draw the same picture (a focused field's caret aside).
    static std::uint64_t look_of(const CanvasFrame& frame) {
        PieceHash h;
        auto text = [&h](const std::string& s) {
            h.word(s.size());
            h.bytes(s.data(), s.size());
        };
        for (const CanvasEntry& e : frame.entries) {
            h.add(e.object);
            h.add(e.transform);
            h.add(e.tint);
            h.add(e.object->size);
            if (e.clip >= 0)
                h.add(frame.clips[static_cast<size_t>(e.clip)]);
            const CanvasParts& p = e.parts;
            if (const Image* i = p.image) {
                text(i->sprite);
                h.add(i->texture.get());
                h.add(i->color);
                h.add(e.drawn_fill(*i));
                h.word((static_cast<std::uint64_t>(i->fill_method) << 2) | (i->enabled ? 2u : 0u) |
                       (i->round ? 1u : 0u));
            }
            if (const Text* t = p.text) {
                text(t->text);
                h.add(t->color);
                h.word((static_cast<std::uint64_t>(t->font_size) << 8) | (static_cast<std::uint64_t>(t->align) << 4) |
                       (t->bold ? 4u : 0u) | (t->rich ? 2u : 0u) | (t->one_line ? 1u : 0u));
            }
            if (const InputField* f = p.field) {
                text(f->text);
                text(f->placeholder);
                h.word(f->focused);
            }
            if (const Slider* sl = p.slider) {
                h.add(sl->min);
                h.add(sl->max);
                h.add(sl->value());
            }
        }
        return h.h;
    }

    static Target target_of(const CanvasParts& p) {
        if (p.button)
            return Target::Button;
        if (p.field)
            return Target::Field;
        if (p.slider)
            return Target::Slider;
        return Target::None;
    }

    // The topmost object under pixel `p` that takes clicks (a button, a text field or a slider), following the
    // draw order; a button that is not interactable still covers what lies below it. `local` gets the point in
    // the object's local space.
    static const CanvasEntry* hit(const CanvasFrame& frame, Vec2 p, Vec2* local = nullptr) {
        const auto end = frame.entries.rend() - static_cast<std::ptrdiff_t>(frame.reachable_from);
        for (auto it = frame.entries.rbegin(); it != end; ++it) {
            if (target_of(it->parts) == Target::None || !it->object->seen())
                continue;
            Vec2 q;
            if (!local_point(frame, *it, p, q))
                continue;
            if (local)
                *local = q;
            return &*it;
        }
        return nullptr;
    }

    // The innermost scroll view under `p`.
    static const CanvasEntry* scroll_at(const CanvasFrame& frame, Vec2 p) {
        const auto end = frame.entries.rend() - static_cast<std::ptrdiff_t>(frame.reachable_from);
        for (auto it = frame.entries.rbegin(); it != end; ++it) {
            if (!it->parts.scroll)
                continue;
            Vec2 q;
            if (local_point(frame, *it, p, q))
                return &*it;
        }
        return nullptr;
    }

    static Affine local_transform(const Object& o) {
        return Affine::translate(o.position.x, o.position.y) * Affine::rotate(o.rotation.z) *
               Affine::scale(o.scale.x, o.scale.y);
    }

    // A clip for a transformed rectangle, inside `parent` (-1: none); returns its index.
    static int clip_to(CanvasFrame& out, const Affine& m, Vec2 size, int parent) {
        return add_clip(out, m, size, parent);
    }

    static bool local_point(const CanvasFrame& frame, const CanvasEntry& e, Vec2 p, Vec2& q) {
        if (e.clip >= 0 && !frame.clips[static_cast<size_t>(e.clip)].contains(p))
            return false;
        Affine inv;
        if (!e.transform.invert(inv))
            return false;
        q = inv.apply(p);
        return e.contains_local(q);
    }

private:
    static Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

    // `lifting`: the lifted object whose turn it is (drawn now, not put off again).
    static void walk(const Object& o, const Affine& parent, Color tint, int clip, const Object* pressed,
                     const PopupStack& stack, CanvasFrame& out, const Object* lifting = nullptr) {
        if (!o.active() || o.destroy_pending() || o.held())
            return;
        if (o.layer != Layer::Scene && &o != lifting) {
            out.lifted.push_back({&o, parent, tint, clip, stack.rank(o)});
            return;
        }
        const Affine m = parent * local_transform(o);
        const CanvasParts parts = CanvasParts::of(o);
        if (const Button* b = parts.button) {
            if (!b->interactable)
                tint = mul(tint, kDisabledTint);
            else if (&o == pressed)
                tint = mul(tint, kPressedTint);
        }
        out.entries.push_back({&o, m, tint, clip, parts});
        if (o.children().empty())
            return;
        Affine child_base = m;
        const ScrollView* sv = parts.scroll;
        if (sv) {
            clip = add_clip(out, m, o.size, clip);
            child_base = m * Affine::translate(0, sv->scroll);
        }
        // A row scrolled out of its list costs no walk; a container of rows (a RowList, whose own rectangle
        // says nothing of where its rows are) is walked, and holds only the rows in view anyway.
        for (auto& c : o.children())
            if (!sv || c->get<RowList>() || !scrolled_out(o, *c, sv->scroll))
                walk(*c, child_base, tint, clip, pressed, stack, out);
    }

    // Whether `child` lies wholly outside the scroll view `view`, as Object::seen() has it.
    static bool scrolled_out(const Object& view, const Object& child, float scroll) {
        const float half_w = std::abs(child.scale.x) * child.size.x / 2;
        const float half_h = std::abs(child.scale.y) * child.size.y / 2;
        return std::abs(child.position.x) - half_w >= view.size.x / 2 ||
               std::abs(child.position.y + scroll) - half_h >= view.size.y / 2;
    }

    // The pixel bounding box of a transformed rectangle, within the enclosing clip.
    static int add_clip(CanvasFrame& out, const Affine& m, Vec2 size, int parent) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (Vec2 corner : {Vec2{-size.x / 2, -size.y / 2}, Vec2{size.x / 2, -size.y / 2}, Vec2{size.x / 2, size.y / 2},
                            Vec2{-size.x / 2, size.y / 2}}) {
            const Vec2 p = m.apply(corner);
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        ClipRect r{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), 0, 0};
        int right = static_cast<int>(std::ceil(x1)), bottom = static_cast<int>(std::ceil(y1));
        if (parent >= 0) {
            const ClipRect& p = out.clips[static_cast<size_t>(parent)];
            r.x = std::max(r.x, p.x);
            r.y = std::max(r.y, p.y);
            right = std::min(right, p.x + p.w);
            bottom = std::min(bottom, p.y + p.h);
        }
        r.w = std::max(0, right - r.x);
        r.h = std::max(0, bottom - r.y);
        out.clips.push_back(r);
        return static_cast<int>(out.clips.size()) - 1;
    }
};

} // namespace eng::sdl
