/*
 * Changes the player's picture: a file chosen in the gallery or dropped on the window is loaded as
 * PNG, posted to the picture server, and the address in the answer is handed to the places that
 * show it. Galry and the drop handler both lead to Picked, which leads to Upload. Each step
 * finishes in a callback that may run after this object has gone, so the callbacks hold a weak
 * reference to alive_ and test it before anything else.
 */
#include "lobby/OpenGlry.h"

#include "common/IMGLoader.h"
#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "lobby/Menu_UI.h"
#include "lobby/Player_Profile_Menu.h"
#include "net/Constant.h"
#include "platform/Gallery.h"
#include "platform/Http.h"
#include "platform/JsonScan.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Toast.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace {
// Null where the platform offers no picker, so each caller tests it.
eng::Gallery* gallery() {
    return eng::world().services().gallery;
}
// The cause goes to the log alone; the player sees the same short message for each kind of upload
// failure.
void failed(const std::string& why) {
    eng::Log::write("picture upload failed: " + why);
    eng::Toast::show("The picture could not be changed.");
}
} // namespace

void OpenGlry::awake() {
    bind_instance(Inst);
    // The handler goes through Inst and captures nothing, so it holds no pointer to this object.
    if (auto* g = gallery())
        g->on_drop = [](const std::string& path) {
            // Only while the profile panel, which offers the change, is open.
            auto* menu = Menu_UI::Inst;
            if (Inst && menu && menu->Profile_ && menu->Profile_->shown())
                Inst->Picked(path);
            else
                eng::Log::write("a dropped file is taken only while the profile is open");
        };
}

// Pending callbacks see either an expired reference or a false flag, and stop before they touch a
// member. The drop handler is cleared because it is held by the gallery service and not by this
// object.
void OpenGlry::on_destroy() {
    *alive_ = false;
    if (auto* g = gallery())
        g->on_drop = nullptr;
}

void OpenGlry::Galry() {
    auto* g = gallery();
    if (!g) {
        eng::Log::write("gallery: no picker in this build");
        return;
    }
    // A press while a pick is still open is ignored, so a second picker is not started.
    if (g->is_busy())
        return;
    std::weak_ptr<bool> alive = alive_;
    // An absent path means that nothing was picked, and ends quietly with no message.
    g->pick_image("Select an image", "image/*", [this, alive](std::optional<std::string> path) {
        if (auto a = alive.lock(); !a || !*a || !path)
            return;
        Picked(*path);
    });
}

void OpenGlry::Picked(const std::string& path) {
    auto* g = gallery();
    if (!g) {
        eng::Log::write("gallery: no picker in this build");
        return;
    }
    // The picture is made ready on the gallery's thread; of several picks on their way, the last one counts.
    const unsigned pick = ++pick_;
    std::weak_ptr<bool> alive = alive_;
    g->load_image(path, kMaxSide, [this, alive, pick](const eng::PickedImage& image) {
        // Picks are numbered: if pick 1 loads slowly and pick 2 is made meanwhile, pick_ is 2, and
        // the late result of 1 is dropped. The alive test must come first, since pick_ belongs to
        // this object.
        if (auto a = alive.lock(); !a || !*a || pick != pick_)
            return;
        // Empty bytes are the sign of failure here, with the reason in the error field. Nothing is
        // sent, and the present picture stays.
        if (image.png.empty()) {
            eng::Log::write("picture file not loaded: " + image.error);
            eng::Toast::show(kUnreadable);
            return;
        }
        Upload(image.png);
    });
}

void OpenGlry::Upload(const std::string& png) {
    auto& c = Live(Game_Config::Instance, "Game_Config");
    // The bytes are PNG, labelled as the server has always taken them.
    std::vector<eng::FormField> form{{"user_id", c._id, {}, {}}, {"pp", png, "profilepic.jpg", "image/jpeg"}};
    std::weak_ptr<bool> alive = alive_;
    // Captures the flag but not this object: what the answer updates is looked up when it arrives,
    // and each part is tested because it may be gone by then.
    eng::world().services().http->post_form(Constant::PictureBase() + "/upp", form,
                                            [alive](const eng::HttpResponse& r) {
                                                if (auto a = alive.lock(); !a || !*a)
                                                    return;
                                                if (!r.ok()) {
                                                    failed(r.error);
                                                    return;
                                                }
                                                const auto tree = eng::JsonScan::tree(r.body);
                                                // A successful status is not enough: the body must
                                                // be a JSON object with "img_path", or the change
                                                // counts as failed and the old picture stays.
                                                if (!tree || !tree->is_object() || !tree->contains("img_path")) {
                                                    failed("the answer names no picture");
                                                    return;
                                                }
                                                const std::string address = Inbound::text_of((*tree)["img_path"]);
                                                // Stored first, before the widgets, so the next home
                                                // screen loads the new picture from here even if no
                                                // menu exists now.
                                                if (Game_Config::Instance)
                                                    Game_Config::Instance->ProfilePic = address;
                                                if (Player_Profile_Menu::Inst && Player_Profile_Menu::Inst->PP)
                                                    Player_Profile_Menu::Inst->PP->LoadIMG(address);
                                                auto* menu = Menu_UI::Inst;
                                                if (!menu)
                                                    return;
                                                // Only a downloaded picture is emptied: their built-in
                                                // sprites are the header's frame and the side menu's mark,
                                                // which without a sprite are solid squares over the picture.
                                                for (eng::Image* img : {menu->img1, menu->img2})
                                                    if (img)
                                                        img->texture.reset();
                                                // On_Clk_Profile reads the address from this loader
                                                // when the panel opens, so the header has to receive
                                                // the new one along with the panel.
                                                if (menu->Profile_Picture)
                                                    menu->Profile_Picture->LoadIMG(address);
                                            });
}
