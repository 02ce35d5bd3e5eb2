#pragma once
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng::sdl {

// A rectangle of window pixels, x0 <= x < x1, y0 <= y < y1.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long area() const { return empty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
    PixelRect united(const PixelRect& o) const {
        if (empty())
            return o;
        if (o.empty())
            return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    PixelRect intersected(const PixelRect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    bool intersects(const PixelRect& o) const { return !intersected(o).empty(); }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// What one drawn piece (a picture copied, a triangle) looked like in a frame: its identity (the object and the
// piece's place among the object's), a hash of everything that decides its pixels, and the pixels it covered.
struct DrawnState {
    const void* id = nullptr;
    std::uint64_t hash = 0;
    PixelRect box;
    std::uint32_t part = 0;
    bool same_piece(const DrawnState& o) const { return id == o.id && part == o.part; }
    bool same_look(const DrawnState& o) const { return hash == o.hash && box == o.box; }
};

// The parts of the window that must be drawn again: where something appeared, changed or went away.
class DirtyRegion {
public:
    static constexpr size_t kMaxRects = 12;

    void add(const PixelRect& r) {
        if (!r.empty())
            rects_.push_back(r);
    }
    bool empty() const { return rects_.empty(); }

    // Both frames' pieces: each changed, new or vanished piece marks its old and its new place.
    static DirtyRegion between(const std::vector<DrawnState>& before, const std::vector<DrawnState>& after) {
        DirtyRegion d;
        // Most frames hold the same pieces in the same order: compared side by side until the lists part.
        size_t i = 0;
        const size_t n = std::min(before.size(), after.size());
        for (; i < n && before[i].same_piece(after[i]); ++i)
            if (!before[i].same_look(after[i])) {
                d.add(before[i].box);
                d.add(after[i].box);
            }
        if (i == before.size() && i == after.size())
            return d;
        struct KeyHash {
            size_t operator()(const std::pair<const void*, std::uint32_t>& k) const {
                return std::hash<const void*>()(k.first) ^ (static_cast<size_t>(k.second) * 0x9E3779B97F4A7C15ull);
            }
        };
        std::unordered_map<std::pair<const void*, std::uint32_t>, const DrawnState*, KeyHash> old;
        old.reserve(before.size() - i);
        for (size_t j = i; j < before.size(); ++j)
            old[{before[j].id, before[j].part}] = &before[j];
        for (size_t j = i; j < after.size(); ++j) {
            const DrawnState& s = after[j];
            auto it = old.find({s.id, s.part});
            if (it == old.end()) {
                d.add(s.box);
                continue;
            }
            if (!it->second->same_look(s)) {
                d.add(it->second->box);
                d.add(s.box);
            }
            old.erase(it);
        }
        for (auto& [id, s] : old)
            d.add(s->box);
        return d;
    }

    // A few rectangles covering every dirty pixel within the window: overlapping or close ones are merged, and
    // many, or most of the window, become the whole window.
    std::vector<PixelRect> rects(int width, int height) const {
        const PixelRect window{0, 0, width, height};
        std::vector<PixelRect> out;
        for (const PixelRect& r : rects_)
            if (PixelRect c = r.intersected(window); !c.empty())
                out.push_back(c);
        bool merged = true;
        while (merged && out.size() > 1) {
            merged = false;
            for (size_t i = 0; i < out.size(); ++i)
                for (size_t j = i + 1; j < out.size(); ++j) {
                    const PixelRect u = out[i].united(out[j]);
                    // Merging costs the pixels in between; worth it when they are few.
                    if (out[i].intersects(out[j]) || u.area() <= (out[i].area() + out[j].area()) * 5 / 4 + 1024) {
                        out[i] = u;
                        out.erase(out.begin() + static_cast<long>(j));
                        merged = true;
                        j = i; // the grown one against all the others again
                    }
                }
        }
        long total = 0;
        for (const PixelRect& r : out)
            total += r.area();
        if (out.size() > kMaxRects || total * 2 > window.area())
            return {window};
        return out;
    }

private:
    std::vector<PixelRect> rects_;
};

} // namespace eng::sdl
