/*
 * Fades the object's own image and its first child's together; a missing image is skipped and
 * further children stay as they are.
 */
#include "social/TabHighlight.h"

#include "platform/Object.h"
#include "platform/Widgets.h"

void Tab_Highlight(eng::Object* tab, bool selected) {
    if (!tab)
        return;
    const float alpha = selected ? 1.0f : 0.3f;
    if (auto* image = tab->get<eng::Image>())
        image->color.a = alpha;
    if (!tab->children().empty())
        if (auto* image = tab->children().front()->get<eng::Image>())
            image->color.a = alpha;
}
