#include "common/IMGLoader.h"

#include "net/Constant.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Ui.h"
#include "platform/Widgets.h"
#include "platform/World.h"

void IMGLoader::update() {
    if (Loader)
        Loader->set_active(!has_picture());
}

// A built-in picture (the invitation on an empty seat) is a picture too: the mark is for a missing one only.
bool IMGLoader::has_picture() const {
    return PP && (PP->texture || !PP->sprite.empty());
}

void IMGLoader::Clear() {
    ++generation_; // a download still on its way belongs to what was cleared
    if (!PP)
        return;
    PP->texture.reset();
    PP->sprite.clear();
}

void IMGLoader::LoadIMG(const std::string& address) {
    // Another address (a list row shown for another player): the old picture is not left up while the new one loads.
    if (address != URL)
        Clear();
    URL = address;
    const std::string url = Constant::CheckURLConnection(address);
    std::weak_ptr<bool> alive = alive_;
    const unsigned generation = ++generation_;
    eng::world().services().http->get(url, true, [this, alive, url, generation](const eng::HttpResponse& r) {
        auto a = alive.lock();
        if (!a || !*a)
            return; // the widget went away meanwhile
        if (generation != generation_)
            return; // given another address or cleared since: this picture is no longer the widget's
        if (!r.ok() || !r.image) {
            // The widget stays usable and shows its mark: the picture asked for is not there.
            eng::Log::write("picture " + url + " not loaded: " + (r.error.empty() ? "no image" : r.error));
            if (PP) {
                PP->texture.reset();
                PP->sprite.clear();
            }
            return;
        }
        if (PP) {
            PP->texture = r.image;
            PP->sprite = url;
        }
    });
    if (object().name == "0" && OwnSeatRule)
        OwnSeatRule(object());
}

IMGLoader& IMGLoader::Build(eng::Object& parent, const std::string& name, float x, float y, float size, bool round) {
    using namespace eng;
    Object& root = ui::node(parent, name, {x, y}, {size, size});
    Object& pp = ui::image(root, "PP", {}, {size, size}, ui::kWhite);
    pp.get<Image>()->round = round;
    Object& mark = ui::image(root, "Loader", {}, {size * 0.4f, size * 0.4f}, Color{1, 1, 1, 0.8f}, "spinner");
    auto& loader = root.add<IMGLoader>();
    loader.PP = pp.get<Image>();
    loader.Loader = &mark;
    return loader;
}
