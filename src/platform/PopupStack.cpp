/*
 * Sorts a world's popups into open and waiting ones, held as raw pointers. Popups join and leave
 * by add and remove, while sync asks them whether they are open and moves them between the lists.
 * The queries read the open list as it was last left, so a newly opened popup counts there after
 * the next sync.
 */
#include "platform/PopupStack.h"

#include <algorithm>

#include "platform/Object.h"
#include "platform/Popup.h"
#include "platform/Ui.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace eng {

PopupStack::PopupStack() : shade_(std::make_unique<Object>("Popup_Shade")) {
    shade_->size = {1280, 720};
    shade_->add<Image>(std::string(), ui::kShade);
}

PopupStack::~PopupStack() = default;

void PopupStack::add(Popup& popup) {
    if (std::find(known_.begin(), known_.end(), &popup) == known_.end())
        known_.push_back(&popup);
}

void PopupStack::remove(Popup& popup) {
    // Gone from all three lists, or a later sync would call a destroyed popup.
    std::erase(known_, &popup);
    std::erase(open_, &popup);
    std::erase(held_, &popup);
}

void PopupStack::sync() {
    // Closed ones leave, wherever they are.
    std::erase_if(open_, [](Popup* p) { return !p->open(); });
    std::erase_if(held_, [](Popup* p) {
        if (p->open())
            return false;
        p->object().held_ = false;
        return true;
    });
    // Newly open ones go on top, in the order they are known; one that waits its turn is held while any is open.
    for (Popup* p : known_) {
        if (!p->open() || std::find(open_.begin(), open_.end(), p) != open_.end() ||
            std::find(held_.begin(), held_.end(), p) != held_.end())
            continue;
        // The held list counts as well: with A already held, a new B queues behind it even if the
        // last open popup has just closed.
        if (p->waits_turn && (!open_.empty() || !held_.empty())) {
            p->object().held_ = true;
            held_.push_back(p);
            continue;
        }
        open_.push_back(p);
    }
    // The first held one opens once nothing else is open.
    if (open_.empty() && !held_.empty()) {
        // One per sync; the next in line waits until this one has closed.
        Popup* next = held_.front();
        held_.erase(held_.begin());
        next->object().held_ = false;
        open_.push_back(next);
    }
}

Popup* PopupStack::top() const {
    return open_.empty() ? nullptr : open_.back();
}

const Popup* PopupStack::dimmed() const {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
        if ((*it)->dims)
            return *it;
    return nullptr;
}

int PopupStack::rank(const Object& o) const {
    for (const Object* a = &o; a; a = a->parent()) {
        switch (a->layer) {
        case Layer::Scene:
            // Continues the loop over parents, not the switch: a scene child of a popup takes the
            // popup's rank.
            continue;
        case Layer::Busy:
            return kBusyRank;
        case Layer::Toast:
            return kToastRank;
        case Layer::Popup:
            if (auto* p = a->get<Popup>()) {
                const auto at = std::find(open_.begin(), open_.end(), p);
                // The second of three open popups gives 2, leaving 0 to the scene.
                return at == open_.end() ? 1 : static_cast<int>(at - open_.begin()) + 1;
            }
            return 1;
        }
    }
    return 0;
}

const Object* PopupStack::cover(const Object& o, const World& world) const {
    const int at = rank(o);
    if (at < kBusyRank) {
        const Object* busy = nullptr;
        world.each_object([&busy](Object& b) {
            if (!busy && b.layer == Layer::Busy && b.shown())
                busy = &b;
        });
        if (busy)
            return busy;
    }
    return over(o);
}

const Object* PopupStack::over(const Object& o) const {
    // With two open, rank 1 lies under the top one and rank 2 belongs to it; busy and toast ranks
    // are far above the stack's size.
    if (Popup* p = top(); p && rank(o) < static_cast<int>(open_.size()))
        return &p->object();
    return nullptr;
}

bool PopupStack::back() {
    sync();
    Popup* p = top();
    if (!p)
        return false;
    // A copy is called, so the function outlives its popup should closing destroy it.
    if (auto close = p->close)
        close();
    return true;
}

} // namespace eng
