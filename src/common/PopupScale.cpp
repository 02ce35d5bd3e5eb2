/*
 * Tweens all three scale axes to one value on the world's tweens.
 */
#include "common/PopupScale.h"

#include "platform/Tweens.h"
#include "platform/World.h"

void scale_popup(eng::Object& popup, float to, float seconds) {
    eng::world().tweens().to(popup, eng::TweenKind::Scale, {to, to, to}, seconds, eng::Ease::InOutExpo);
}
