#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/ObjectPool.h"
#include "platform/Vec.h"

// One dealt card's way from the dealer to its row, shared by the table's two card throws. A row's places are
// its authored landing places; card number n of a row rests at place 0 plus n card pitches, and the row slides
// left so that its newest card always rests in the last place. A row keeps only the cards it can show.
class CardFlight {
public:
    static constexpr float kPitch = 55;

    // How many pitches a row of `count` cards has slid left: none until its places are full.
    static int Shift(int count, size_t places);
    // The flying card from the dealer's spot, turned over at 0.6 scale, towards the place card n rests in.
    static void Launch(eng::Object& flying, const std::vector<float>& places, float y, int n);
    // Slides a row to shift k, from where it is, at `speed` units a second after 0.1 s; `step` applies each value.
    static void Slide(eng::Object& row, int k, float speed, std::function<void(eng::Vec2)> step);
    // Card n of the row, made from the template at its place; the row's oldest cards past what it shows go.
    static eng::Object& Land(eng::Object& row, eng::ObjectPool& cards, const std::vector<float>& places, int n);
    // A row rebuilt at rest from the pictures of its cards in deal order, in one pass: only the cards that show
    // are made. Returns the row's shift.
    static int Rebuild(eng::Object& row, eng::ObjectPool& cards, const std::vector<float>& places,
                       const std::vector<std::string>& pictures);
};
