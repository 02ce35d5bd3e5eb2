/*
 * Builds tabs and dims them by alpha alone. The highlight finds the icon as the first child, so
 * the icon must be added before the caption.
 */
#include "common/TabHighlight.h"

#include "common/Palette.h"
#include "platform/Object.h"
#include "platform/Ui.h"
#include "platform/Widgets.h"

eng::Object& build_tab(eng::Object& parent, const std::string& name, const std::string& caption, eng::Vec2 pos,
                       eng::Vec2 size, std::function<void()> on_click) {
    eng::Object& t = eng::ui::image(parent, name, pos, size, Palette::kBlue, "tab");
    // Centred 24 in from the left edge: a width of 200 gives -100 + 24 = -76.
    eng::ui::image(t, "Icon", {-size.x / 2 + 24, 0}, {28, 28}, eng::ui::kWhite, "tab_icon");
    eng::ui::text(t, "Text", caption, {14, 0}, {size.x - 40, size.y}, 22);
    t.add<eng::Button>().add_listener(std::move(on_click));
    return t;
}

void tab_highlight(eng::Object* tab, bool selected) {
    if (!tab)
        return;
    const float alpha = selected ? 1.0f : 0.3f;
    if (auto* image = tab->get<eng::Image>())
        image->color.a = alpha;
    if (!tab->children().empty())
        if (auto* image = tab->children().front()->get<eng::Image>())
            image->color.a = alpha;
}
