#pragma once
#include <memory>
#include <vector>

namespace eng {

class Object;
class Popup;
class World;

// The world's popups in the order they opened. The window draws the open ones above the scene in this order
// (with one shade under the topmost that dims), the back key closes the topmost, and a person reaches nothing
// under it. A popup that waits its turn and opens while another is open is held, unseen, until none is.
class PopupStack {
public:
    PopupStack();
    ~PopupStack();
    PopupStack(const PopupStack&) = delete;
    PopupStack& operator=(const PopupStack&) = delete;

    void add(Popup& popup);
    void remove(Popup& popup);

    // Brings the stack up to date with what opened and closed. Run at the end of every frame and before a
    // person's act is judged.
    void sync();

    // The topmost open popup; nullptr when none is open.
    Popup* top() const;
    // The open popups, bottom first.
    const std::vector<Popup*>& open() const { return open_; }
    // Where `o` is drawn: 0 for the scene, then each open popup in order, then busy overlays, then the toast.
    // Objects of a closed or held popup rank as the lowest popup.
    int rank(const Object& o) const;
    // The open popup over `o` (the topmost one), when `o` is under it; nullptr when none is.
    const Object* over(const Object& o) const;
    // What covers `o` from a person: a shown busy overlay above it, else over(o); nullptr when `o` is in reach.
    const Object* cover(const Object& o, const World& world) const;
    // The back key: the topmost open popup takes it (true), else false and the scene gets it.
    bool back();

    // The dimming drawn under the topmost popup that dims: a full-canvas shade that swallows clicks.
    const Object& shade() const { return *shade_; }
    // The open popup under which the shade is drawn; nullptr for none.
    const Popup* dimmed() const;

    static constexpr int kBusyRank = 1 << 20;
    static constexpr int kToastRank = 2 << 20;

private:
    std::vector<Popup*> known_;
    std::vector<Popup*> open_;
    std::vector<Popup*> held_;
    std::unique_ptr<Object> shade_;
};

} // namespace eng
