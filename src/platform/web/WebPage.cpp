#include "platform/web/WebPage.h"

#include <SDL.h>
#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include "platform/Log.h"
#include "platform/Person.h"
#include "platform/ScriptDriver.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "platform/desktop/SettingsStore.h"
#include "platform/sdl/Canvas.h"

namespace eng {
namespace {

struct PageState {
    World* world = nullptr;
    ScriptDriver* driver = nullptr;
    SettingsStore* settings = nullptr;
    std::string credentials; // the kept credentials' file, handed to the browser's storage like the settings
    std::string profile;     // the folder of both
    std::function<void()> ready;
    std::function<void()> hidden_frame;
    std::string answer; // the driver's data lines of the command under way
    long long seen_stamp = -1;
    int hidden_timer = 0;
    bool resting = false; // the frame loop paused until rest_timer or news
    int rest_timer = 0;
    bool watching = false; // SDL's events end a rest
};

PageState& page() {
    static PageState state;
    return state;
}

// A file's change stamp: a save shows as a new one.
long long file_stamp(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return 0;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec + st.st_size;
}

// The stamp of everything the profile keeps: the settings and the credentials.
long long profile_stamp() {
    return file_stamp(page().settings->path()) + file_stamp(page().credentials);
}

// clang-format off
// The profile's small files are also written to localStorage, which a page may still write as it goes (the
// browser's database takes its time, and a page closed meanwhile would lose a device's secret just given): the copy
// there is the newest, and a start puts it back where the database holds another.
EM_JS(void, storage_mount, (const char* root), {
    const dir = UTF8ToString(root);
    try {
        FS.mkdir(dir);
    } catch (e) {
    }
    FS.mount(IDBFS, {}, dir);
    FS.syncfs(
        true, function(err) {
            if (err)
                console.warn("kalvo-tenri: the browser's storage could not be read: " + err);
            let restored = false;
            try {
                for (let i = 0; i < localStorage.length; i++) {
                    const key = localStorage.key(i);
                    if (!key.startsWith("kt-profile:" + dir + "/"))
                        continue;
                    const folder = key.slice("kt-profile:".length);
                    const files = JSON.parse(localStorage.getItem(key)).files || {};
                    try {
                        FS.mkdir(folder);
                    } catch (e) {
                    }
                    for (const name of FS.readdir(folder)) {
                        const path = folder + "/" + name;
                        if (FS.isFile(FS.stat(path).mode) && !(name in files) && FS.stat(path).size <= 65536) {
                            FS.unlink(path);
                            restored = true;
                        }
                    }
                    for (const name in files) {
                        const path = folder + "/" + name;
                        let now = null;
                        try {
                            now = FS.readFile(path, {encoding: "utf8"});
                        } catch (e) {
                        }
                        if (now !== files[name]) {
                            FS.writeFile(path, files[name]);
                            restored = true;
                        }
                    }
                }
            } catch (e) {
                console.warn("kalvo-tenri: the profile's copy in localStorage could not be read: " + e);
            }
            if (restored)
                FS.syncfs(false, function() {});
            Module._kt_storage_loaded(err ? 0 : 1);
        });
});

EM_JS(void, storage_flush, (const char* profile), {
    const folder = UTF8ToString(profile);
    try {
        if (!folder)
            throw "no profile yet";
        const files = {};
        for (const name of FS.readdir(folder)) {
            const path = folder + "/" + name;
            const st = FS.stat(path);
            if (FS.isFile(st.mode) && st.size <= 65536)
                files[name] = FS.readFile(path, {encoding: "utf8"});
        }
        localStorage.setItem("kt-profile:" + folder, JSON.stringify({files: files}));
    } catch (e) {
        console.warn("kalvo-tenri: the profile could not be copied to localStorage: " + e);
    }
    FS.syncfs(
        false, function(err) {
            if (err)
                console.warn("kalvo-tenri: the browser's storage could not be written: " + err);
        });
});

// The page's side of the driver and of the text box. The answers resolve in order: the driver runs one command
// at a time, in the order given.
EM_JS(void, page_attach, (), {
    const waiting = [];
    Module.ktAnswer = function(text) {
        const resolve = waiting.shift();
        if (resolve)
            resolve(text);
    };
    window.ktCommand = function(line) {
        return new Promise(function(resolve) {
            waiting.push(resolve);
            Module.ccall("kt_command", null, ["string"], [String(line).split("\n")[0]]);
        });
    };
    // Where an object is drawn, in the page's pixels (for tools that tap as a person does), or null.
    window.ktPlaceOf = function(path) {
        const at = Module.ccall("kt_place_of", "number", ["string"], [String(path)]);
        if (!at)
            return null;
        const canvas = document.getElementById("canvas");
        const r = canvas.getBoundingClientRect();
        const ratio = r.width / Math.max(canvas.width, 1);
        return {x: r.left + HEAPF32[at >> 2] * ratio, y: r.top + HEAPF32[(at >> 2) + 1] * ratio};
    };
    window.addEventListener("pagehide", function() { Module._kt_page_hide(); });
    document.addEventListener("visibilitychange", function() { Module._kt_page_visible(document.hidden ? 0 : 1); });

    // The text box: opened by the tap that lands on a text field, so that a phone opens its keyboard.
    const box = document.getElementById("kt-input");
    const canvas = document.getElementById("canvas");
    if (!box || !canvas)
        return;
    let open = false;
    function close(submit) {
        if (!open)
            return;
        open = false;
        box.style.display = "none";
        Module._kt_input_done(submit ? 1 : 0);
        box.blur();
    }
    Module.ktInputClose = function() {
        close(false);
    };
    function tapped(x, y) {
        const r = canvas.getBoundingClientRect();
        const ratio = canvas.width / Math.max(r.width, 1);
        const textPtr = Module._kt_field_at((x - r.left) * ratio, (y - r.top) * ratio);
        if (!textPtr)
            return;
        box.value = UTF8ToString(textPtr);
        box.style.display = "block";
        open = true;
        box.focus();
    }
    canvas.addEventListener(
        "pointerup", function(e) { tapped(e.clientX, e.clientY); });
    // What is typed stays with the box: the game hears it through the box's own events only.
    for (const kind of ["keydown", "keyup", "keypress"])
        box.addEventListener(
            kind, function(e) {
                e.stopPropagation();
                if (kind === "keydown" && e.key === "Enter") {
                    e.preventDefault();
                    close(true);
                } else if (kind === "keydown" && e.key === "Escape") {
                    e.preventDefault();
                    close(false);
                }
            });
    box.addEventListener(
        "input", function() { Module.ccall("kt_input_text", null, ["string"], [box.value]); });
    box.addEventListener(
        "blur", function() {
            setTimeout(
                function() { close(false); }, 0);
        });
});

EM_JS(void, page_answer, (const char* text), { Module.ktAnswer(UTF8ToString(text)); });
EM_JS(void, page_ready, (), {
    if (Module.ktReadyResolve)
        Module.ktReadyResolve();
});
EM_JS(void, page_close_input, (), {
    if (Module.ktInputClose)
        Module.ktInputClose();
});
// clang-format on

InputField* focused_field() {
    InputField* found = nullptr;
    if (page().world)
        page().world->each_object([&](Object& o) {
            if (auto* f = o.get<InputField>(); f && f->focused && o.shown())
                found = f;
        });
    return found;
}

void wake() {
    PageState& p = page();
    if (!p.resting)
        return;
    p.resting = false;
    emscripten_clear_timeout(p.rest_timer);
    emscripten_resume_main_loop();
}

void rest_over(void*) {
    page().rest_timer = 0;
    wake();
}

// Every SDL event comes through here as it is queued: the page's input and window notices, and the event that
// the world's queue sends when a task comes to it.
int wake_on_event(void*, SDL_Event*) {
    wake();
    return 0;
}

void hidden_tick(void*) {
    if (page().hidden_frame)
        page().hidden_frame();
}

} // namespace

void WebPage::load_storage(const std::string& storage_root, std::function<void()> ready) {
    page().ready = std::move(ready);
    storage_mount(storage_root.c_str());
}

void WebPage::attach(World& world, ScriptDriver& driver, SettingsStore& settings, const std::string& credentials) {
    page().world = &world;
    page().driver = &driver;
    page().settings = &settings;
    page().credentials = credentials;
    page().profile = settings.path().substr(0, settings.path().rfind('/'));
    page().seen_stamp = profile_stamp();
    page_attach();
    page_ready();
}

void WebPage::tick() {
    PageState& p = page();
    if (!p.settings)
        return;
    const long long stamp = profile_stamp();
    if (stamp != p.seen_stamp) {
        p.seen_stamp = stamp;
        storage_flush(p.profile.c_str());
    }
    // A field that lost its focus in the game closes the box too.
    if (!focused_field())
        page_close_input();
}

void WebPage::driver_line(const std::string& line) {
    PageState& p = page();
    p.answer += line;
    p.answer += '\n';
    if (line == "ok" || line.rfind("error", 0) == 0) {
        std::string answer;
        answer.swap(p.answer);
        answer.pop_back();
        page_answer(answer.c_str());
    }
}

void WebPage::rest(double seconds) {
    PageState& p = page();
    if (p.resting || seconds <= 0 || SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        return;
    if (!p.watching) {
        SDL_AddEventWatch(wake_on_event, nullptr);
        p.watching = true;
    }
    p.resting = true;
    emscripten_pause_main_loop();
    p.rest_timer = emscripten_set_timeout(rest_over, seconds * 1000, nullptr);
}

void WebPage::set_hidden_frame(std::function<void()> frame) {
    page().hidden_frame = std::move(frame);
}

} // namespace eng

extern "C" {

EMSCRIPTEN_KEEPALIVE void kt_storage_loaded(int ok) {
    if (!ok)
        eng::Log::write("the browser's storage could not be read: settings start empty");
    if (auto ready = std::move(eng::page().ready))
        ready();
}

EMSCRIPTEN_KEEPALIVE void kt_command(const char* line) {
    if (eng::page().driver)
        eng::page().driver->feed(line);
    eng::wake();
}

EMSCRIPTEN_KEEPALIVE void kt_page_hide() {
    // The last chance to keep what changed: the settings are written and handed to the browser's storage.
    if (eng::page().settings) {
        eng::page().settings->save();
        eng::page().seen_stamp = eng::profile_stamp();
    }
    eng::storage_flush(eng::page().profile.c_str());
}

EMSCRIPTEN_KEEPALIVE void kt_page_visible(int visible) {
    eng::PageState& p = eng::page();
    if (!p.world)
        return;
    // Told in the frame's order, as every other notice.
    p.world->queue().post([visible] {
        if (eng::World* w = eng::World::current_or_null())
            eng::Person::pause(*w, !visible);
    });
    if (!visible && !p.hidden_timer)
        p.hidden_timer = emscripten_set_interval(eng::hidden_tick, 1000, nullptr);
    else if (visible && p.hidden_timer) {
        emscripten_clear_interval(p.hidden_timer);
        p.hidden_timer = 0;
    }
}

// The centre of the object a driver path names, in the canvas's pixels: two floats, or null when it is not drawn.
EMSCRIPTEN_KEEPALIVE const float* kt_place_of(const char* path) {
    eng::PageState& p = eng::page();
    if (!p.world)
        return nullptr;
    std::string reason;
    const eng::Object* object = eng::ScriptDriver::resolve(*p.world, path, reason);
    if (!object)
        return nullptr;
    int w = 0, h = 0;
    emscripten_get_canvas_element_size("#canvas", &w, &h);
    eng::sdl::CanvasFrame frame;
    eng::sdl::Canvas::collect(*p.world, eng::sdl::Viewport::fit(w, h), nullptr, frame);
    static float at[2];
    for (const auto& e : frame.entries)
        if (e.object == object) {
            const eng::Vec2 c = e.transform.apply({0, 0});
            at[0] = c.x;
            at[1] = c.y;
            return at;
        }
    return nullptr;
}

// The text of the field at this place of the canvas (in its pixels), or null when there is none.
EMSCRIPTEN_KEEPALIVE const char* kt_field_at(double x, double y) {
    eng::PageState& p = eng::page();
    if (!p.world)
        return nullptr;
    int w = 0, h = 0;
    emscripten_get_canvas_element_size("#canvas", &w, &h);
    eng::sdl::CanvasFrame frame;
    eng::sdl::Canvas::collect(*p.world, eng::sdl::Viewport::fit(w, h), nullptr, frame);
    const eng::sdl::CanvasEntry* hit =
        eng::sdl::Canvas::hit(frame, {static_cast<float>(x), static_cast<float>(y)}, nullptr);
    if (!hit)
        return nullptr;
    auto* field = const_cast<eng::Object*>(hit->object)->get<eng::InputField>();
    if (!field || hit->object->get<eng::Button>())
        return nullptr;
    static std::string text;
    text = field->text;
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE void kt_input_text(const char* text) {
    eng::World* w = eng::page().world;
    if (!w)
        return;
    std::string value = text;
    // As the window's own typing does: the text grows in the field, the edit ends with Enter or a leave.
    w->queue().post([value = std::move(value)] {
        if (eng::InputField* f = eng::focused_field())
            f->set_text(value);
    });
}

EMSCRIPTEN_KEEPALIVE void kt_input_done(int submit) {
    eng::World* w = eng::page().world;
    if (!w)
        return;
    // The game ends the edit as for its own keys: Enter sends, Escape only leaves the field.
    w->queue().post([submit] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = submit ? SDLK_RETURN : SDLK_ESCAPE;
        if (eng::focused_field())
            SDL_PushEvent(&e);
    });
}

} // extern "C"
