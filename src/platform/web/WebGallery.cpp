#include "platform/web/WebGallery.h"

#include <cstdio>

#include <emscripten/emscripten.h>

#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Person.h"
#include "platform/World.h"
#include "platform/desktop/PictureFile.h"

namespace eng {
namespace {

WebGallery* g_gallery = nullptr;
// The page writes the files it reads here; each is deleted once it was loaded.
constexpr const char* kPagePrefix = "/tmp/kt-picture-";

// clang-format off
// The file input's answer and a drop on the canvas: the file is read into the page's memory when it is small enough
// to be a picture the game takes, else only the reason goes on.
EM_JS(void, page_gallery_attach, (double max_bytes), {
    const input = document.getElementById("kt-picture");
    const canvas = document.getElementById("canvas");
    if (!input || !canvas)
        return;
    let count = 0;
    function hand(picked, path, refused) {
        Module.ccall("kt_gallery_file", null, ["number", "string", "string"], [picked, path, refused]);
    }
    function take(file, picked) {
        if (!file)
            return hand(picked, "", "");
        if (file.size > max_bytes)
            return hand(picked, "", "larger than " + max_bytes + " bytes");
        file.arrayBuffer().then(function(bytes) {
            const path = "/tmp/kt-picture-" + (++count);
            FS.writeFile(path, new Uint8Array(bytes));
            hand(picked, path, "");
        }, function(e) { hand(picked, "", "the browser could not read it"); });
    }
    input.addEventListener("change", function() {
        const file = input.files && input.files[0];
        input.value = "";
        take(file, 1);
    });
    input.addEventListener("cancel", function() { take(null, 1); });
    canvas.addEventListener("dragover", function(e) {
        e.preventDefault();
        if (e.dataTransfer)
            e.dataTransfer.dropEffect = "copy";
    });
    canvas.addEventListener("drop", function(e) {
        e.preventDefault();
        const file = e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files[0];
        if (file)
            take(file, 0);
    });
});

// Needs the tap that pressed the button (the browser opens a chooser only soon after one).
EM_JS(void, page_gallery_open, (), {
    const input = document.getElementById("kt-picture");
    if (input)
        input.click();
});
// clang-format on

} // namespace

WebGallery::WebGallery(MainQueue& queue) : queue_(queue), worker_(queue) {
    g_gallery = this;
    page_gallery_attach(static_cast<double>(PictureFile::kMaxBytes));
}

WebGallery::~WebGallery() {
    if (g_gallery == this)
        g_gallery = nullptr;
}

void WebGallery::pick_image(const std::string&, const std::string&, Picked done) {
    pending_ = std::move(done);
    Log::write("gallery: the page's file chooser opened");
    page_gallery_open();
}

void WebGallery::drop(const std::string& path) {
    if (pending_) {
        auto done = std::move(pending_);
        pending_ = nullptr;
        done(path);
        return;
    }
    if (on_drop) {
        on_drop(path);
        return;
    }
    Log::write("gallery: a dropped file was not taken here");
    if (path.rfind(kPagePrefix, 0) == 0)
        std::remove(path.c_str());
}

void WebGallery::file_from_page(bool picked, const std::string& path, const std::string& refused) {
    std::string taken = path;
    if (!refused.empty()) {
        // Not read, so that a huge file costs no memory; the game hears of it as of any file it cannot use.
        taken = "refused-" + std::to_string(++refused_count_);
        refused_[taken] = refused;
    }
    if (!picked) {
        if (World* w = World::current_or_null(); w && !taken.empty())
            Person::drop(*w, taken);
        return;
    }
    if (!pending_)
        return;
    auto done = std::move(pending_);
    pending_ = nullptr;
    if (taken.empty())
        done(std::nullopt);
    else
        done(taken);
}

void WebGallery::load_image(const std::string& path, int max_side, Loaded done) {
    if (const auto r = refused_.find(path); r != refused_.end()) {
        PickedImage image;
        image.error = r->second;
        refused_.erase(r);
        queue_.post([image, done = std::move(done)] { done(image); });
        return;
    }
    worker_.load_png(path, max_side, [path, done = std::move(done)](const PickedImage& image) {
        if (path.rfind(kPagePrefix, 0) == 0)
            std::remove(path.c_str());
        done(image);
    });
}

} // namespace eng

extern "C" {

EMSCRIPTEN_KEEPALIVE void kt_gallery_file(int picked, const char* path, const char* refused) {
    if (!eng::g_gallery)
        return;
    if (*refused)
        eng::Log::write(std::string("gallery: the chosen file was not read: ") + refused);
    eng::g_gallery->file_from_page(picked != 0, path, refused);
}

} // extern "C"
