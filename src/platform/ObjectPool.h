#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/Object.h"

namespace eng {

// Trees of one template kept for reuse: a burst of cards or coins takes ready trees instead of building and freeing
// one each time. A destroyed tree comes back as its template built it (every transform, shown state and widget);
// the world takes it back only once it has ended everything bound to it (routines, delayed calls, tweens). Only
// templates made of plain widgets are kept; one with a controller or a button is built and freed as before.
//   auto cards = ObjectPool::make(card_template);
//   Object& card = world.instantiate(*cards, row, "Card"); ... card.destroy();
class ObjectPool : public std::enable_shared_from_this<ObjectPool> {
public:
    static std::shared_ptr<ObjectPool> make(Template tmpl, size_t keep = 1024);
    ObjectPool(Template tmpl, size_t keep);

    const Template& templ() const { return template_; }
    // Trees waiting to be taken.
    size_t idle() const { return free_.size(); }
    // Whether this template's trees are kept at all.
    bool keeps() const;

private:
    friend class World;
    // A ready tree, or null when none waits.
    std::unique_ptr<Object> take();
    // Resets a destroyed tree and keeps it; false when it cannot be reset or enough wait already (it is freed).
    bool give_back(std::unique_ptr<Object>& tree);
    static bool plain(const Object& o);
    static bool reset(Object& o, const Object& fresh);

    Template template_;
    size_t keep_;
    mutable std::unique_ptr<Object> fresh_; // the template's tree as built, what a returned tree is reset to
    mutable int plain_ = -1;                // -1 not known yet
    std::vector<std::unique_ptr<Object>> free_;
};

} // namespace eng
