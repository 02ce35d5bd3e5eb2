#include "platform/ObjectPool.h"

namespace eng {

std::shared_ptr<ObjectPool> ObjectPool::make(Template tmpl, size_t keep) {
    return std::make_shared<ObjectPool>(std::move(tmpl), keep);
}

ObjectPool::ObjectPool(Template tmpl, size_t keep) : template_(std::move(tmpl)), keep_(keep) {}

bool ObjectPool::keeps() const {
    if (plain_ < 0) {
        // Built outside any world: nothing in it wakes, and it is never shown.
        fresh_ = std::make_unique<Object>("fresh");
        if (template_)
            template_(*fresh_);
        plain_ = plain(*fresh_) ? 1 : 0;
    }
    return plain_ == 1;
}

bool ObjectPool::plain(const Object& o) {
    for (auto& c : o.components())
        if (c->behaviour_ || !c->reset_from(*c))
            return false;
    for (auto& child : o.children())
        if (!plain(*child))
            return false;
    return true;
}

bool ObjectPool::reset(Object& o, const Object& fresh) {
    // A tree changed in shape since it was built (a child or widget added) is not one of ours any more.
    if (o.children_.size() != fresh.children_.size() || o.components_.size() != fresh.components_.size())
        return false;
    for (size_t i = 0; i < o.components_.size(); ++i)
        if (!o.components_[i]->reset_from(*fresh.components_[i]))
            return false;
    o.position = fresh.position;
    o.scale = fresh.scale;
    o.rotation = fresh.rotation;
    o.size = fresh.size;
    o.active_ = fresh.active_;
    o.destroy_pending_ = false;
    for (size_t i = 0; i < o.children_.size(); ++i) {
        if (!reset(*o.children_[i], *fresh.children_[i]))
            return false;
        o.children_[i]->name = fresh.children_[i]->name;
    }
    return true;
}

std::unique_ptr<Object> ObjectPool::take() {
    if (free_.empty())
        return nullptr;
    auto tree = std::move(free_.back());
    free_.pop_back();
    return tree;
}

bool ObjectPool::give_back(std::unique_ptr<Object>& tree) {
    // The caller holds this pool: the tree's own hold on it was already let go.
    if (free_.size() >= keep_ || !keeps() || !reset(*tree, *fresh_))
        return false;
    tree->parent_ = nullptr;
    free_.push_back(std::move(tree));
    return true;
}

} // namespace eng
