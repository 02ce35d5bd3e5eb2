#include "platform/ScriptDriver.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/Backend.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Ui.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace eng {
namespace {

constexpr double kDefaultTimeout = 10.0;

bool parse_seconds(const std::string& s, double& out) {
    if (s.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && out >= 0;
}

// Splits off the first word.
std::string take_word(std::string& rest) {
    size_t start = rest.find_first_not_of(" \t");
    if (start == std::string::npos) {
        rest.clear();
        return {};
    }
    size_t end = rest.find_first_of(" \t", start);
    std::string word = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    return word;
}

Json vec2(float x, float y) {
    return Json::array({x, y});
}

} // namespace

ScriptDriver::ScriptDriver(World& world, Backend& backend, Output out)
    : world_(world), backend_(backend), out_(std::move(out)) {}

ScriptDriver::~ScriptDriver() {
    if (reader_.joinable())
        reader_.detach(); // a blocking read of standard input cannot be interrupted; the process is ending
}

bool ScriptDriver::open(const std::string& source) {
    std::shared_ptr<std::istream> in;
    if (source == "-") {
        in = std::shared_ptr<std::istream>(&std::cin, [](std::istream*) {});
    } else {
        auto file = std::make_shared<std::ifstream>(source);
        if (!*file)
            return false;
        in = file;
    }
    reader_ = std::thread([this, in] {
        std::string line;
        int n = 0;
        while (std::getline(*in, line)) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(++n, line);
        }
        std::lock_guard lock(mutex_);
        eof_ = true;
    });
    return true;
}

void ScriptDriver::feed(const std::string& line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(++fed_, line);
}

bool ScriptDriver::next_line(std::string& line, int& line_no) {
    std::lock_guard lock(mutex_);
    if (lines_.empty())
        return false;
    line_no = lines_.front().first;
    line = std::move(lines_.front().second);
    lines_.pop_front();
    return true;
}

void ScriptDriver::tick() {
    if (pending_ && !poll())
        return;
    std::string line;
    int line_no = 0;
    while (!quit_ && next_line(line, line_no))
        if (!begin(line, line_no))
            return;
}

void ScriptDriver::status_ok() {
    out_("ok");
}

void ScriptDriver::status_error(int line_no, const std::string& reason) {
    out_("error line " + std::to_string(line_no) + ": " + reason);
}

Object* ScriptDriver::resolve(World& world, const std::string& path, std::string& reason) {
    if (path.empty()) {
        reason = "no path given";
        return nullptr;
    }
    if (const auto slash = path.find('/'); slash != std::string::npos) {
        if (Object* o = world.scene_root().find(path))
            return o;
        if (Object* o = world.persistent_root().find(path))
            return o;
        // Or a path below a uniquely named object ("LoginTypePopup/Guest").
        std::string ignored;
        if (Object* head = resolve(world, path.substr(0, slash), ignored))
            if (Object* o = head->find(path.substr(slash + 1)))
                return o;
        reason = "no object at " + path;
        return nullptr;
    }
    if (Object* o = world.scene_root().find(path))
        return o;
    if (Object* o = world.persistent_root().find(path))
        return o;
    // A bare name: unique among the shown objects, or unique at all.
    int shown = 0, total = 0;
    Object* first_shown = nullptr;
    Object* first = nullptr;
    world.each_object([&](Object& o) {
        if (o.name != path || o.destroy_pending())
            return;
        ++total;
        if (!first)
            first = &o;
        if (o.shown()) {
            ++shown;
            if (!first_shown)
                first_shown = &o;
        }
    });
    if (shown == 1)
        return first_shown;
    if (shown == 0 && total == 1)
        return first;
    reason = total == 0 ? "no object named " + path : "the name " + path + " is not unique; give a path";
    return nullptr;
}

Json ScriptDriver::describe(const Object& o) {
    Json j = Json::object();
    j["path"] = o.path();
    j["name"] = o.name;
    j["shown"] = o.shown();
    if (auto* t = o.get<Text>())
        j["text"] = t->text;
    else if (auto* f = o.get<InputField>())
        j["text"] = f->text;
    if (auto* b = o.get<Button>())
        j["interactable"] = b->interactable;
    if (auto* img = o.get<Image>()) {
        j["sprite"] = img->sprite;
        j["fill"] = img->fill;
        j["enabled"] = img->enabled;
        j["color"] = Json::array({img->color.r, img->color.g, img->color.b, img->color.a});
    }
    if (auto* s = o.get<Slider>())
        j["value"] = s->value();
    j["scale"] = vec2(o.scale.x, o.scale.y);
    j["pos"] = vec2(o.position.x, o.position.y);
    return j;
}

void ScriptDriver::dump(const std::string& path, int line_no) {
    std::function<void(const Object&)> walk = [&](const Object& o) {
        out_(describe(o).dump());
        for (auto& c : o.children())
            if (!c->destroy_pending())
                walk(*c);
    };
    if (path.empty()) {
        for (auto& c : world_.persistent_root().children())
            walk(*c);
        for (auto& c : world_.scene_root().children())
            walk(*c);
        status_ok();
        return;
    }
    std::string reason;
    Object* o = resolve(world_, path, reason);
    if (!o) {
        status_error(line_no, reason);
        return;
    }
    walk(*o);
    status_ok();
}

bool ScriptDriver::begin(const std::string& raw, int line_no) {
    std::string rest = raw;
    if (!rest.empty() && rest.back() == '\r')
        rest.pop_back();
    const std::string command = take_word(rest);
    if (command.empty() || command[0] == '#')
        return true;
    const double now = world_.real_time();

    if (command == "wait") {
        double s = 0;
        if (!parse_seconds(take_word(rest), s)) {
            status_error(line_no, "wait needs seconds");
            return true;
        }
        pending_ = Pending{line_no, command, {}, {}, now + s};
        return poll();
    }
    if (command == "until" || command == "until-shown" || command == "until-text") {
        std::string arg = take_word(rest);
        std::string extra;
        if (command == "until-text") {
            extra = take_word(rest);
        }
        std::string timeout = take_word(rest);
        double s = kDefaultTimeout;
        if (arg.empty() || (command == "until-text" && extra.empty()) ||
            (!timeout.empty() && !parse_seconds(timeout, s))) {
            status_error(line_no, "usage: " + command +
                                      (command == "until-text" ? " PATH TEXT [S]"
                                       : command == "until"    ? " SCENE [S]"
                                                               : " PATH [S]"));
            return true;
        }
        pending_ = Pending{line_no, command, arg, extra, now + s};
        return poll();
    }
    if (command == "press") {
        std::string reason;
        Object* o = resolve(world_, take_word(rest), reason);
        if (!o) {
            status_error(line_no, reason);
            return true;
        }
        auto* b = o->get<Button>();
        if (!b)
            status_error(line_no, o->path() + " is not a button");
        else if (!o->shown())
            status_error(line_no, o->path() + " is hidden");
        else if (!b->interactable)
            status_error(line_no, o->path() + " is not interactable");
        else {
            b->click();
            status_ok();
        }
        return true;
    }
    if (command == "type") {
        std::string reason;
        Object* o = resolve(world_, take_word(rest), reason);
        if (!o) {
            status_error(line_no, reason);
            return true;
        }
        auto* f = o->get<InputField>();
        if (!f)
            status_error(line_no, o->path() + " is not a text field");
        else if (!o->shown())
            status_error(line_no, o->path() + " is hidden");
        else {
            f->set_text(rest);
            if (f->on_end_edit)
                f->on_end_edit(f->text);
            status_ok();
        }
        return true;
    }
    if (command == "back") {
        ui::press_back(world_);
        status_ok();
        return true;
    }
    if (command == "focus") {
        const std::string arg = take_word(rest);
        if (arg != "on" && arg != "off") {
            status_error(line_no, "focus needs on or off");
            return true;
        }
        world_.notify_focus(arg == "on");
        status_ok();
        return true;
    }
    if (command == "pause") {
        const std::string arg = take_word(rest);
        if (arg != "on" && arg != "off") {
            status_error(line_no, "pause needs on or off");
            return true;
        }
        world_.notify_pause(arg == "on");
        status_ok();
        return true;
    }
    if (command == "dump") {
        dump(take_word(rest), line_no);
        return true;
    }
    if (command == "state") {
        if (!world_.state_provider) {
            status_error(line_no, "no global state yet");
            return true;
        }
        out_(world_.state_provider().dump());
        status_ok();
        return true;
    }
    if (command == "shot") {
        const std::string file = take_word(rest);
        std::string reason;
        if (file.empty())
            status_error(line_no, "shot needs a file");
        else if (!backend_.screenshot(world_, file, reason))
            status_error(line_no, reason);
        else
            status_ok();
        return true;
    }
    if (command == "quit") {
        status_ok();
        quit_ = true;
        return true;
    }
    status_error(line_no, "unknown command \"" + command + "\"");
    return true;
}

bool ScriptDriver::poll() {
    Pending& p = *pending_;
    const double now = world_.real_time();
    bool done = false;
    if (p.command == "wait") {
        done = now >= p.deadline;
        if (done)
            status_ok();
    } else {
        bool met = false;
        if (p.command == "until") {
            met = world_.active_scene() == p.arg;
        } else {
            std::string reason;
            Object* o = resolve(world_, p.arg, reason);
            if (o && o->shown()) {
                if (p.command == "until-shown")
                    met = true;
                else if (auto* t = o->get<Text>())
                    met = t->text.find(p.extra) != std::string::npos;
            }
        }
        if (met) {
            status_ok();
            done = true;
        } else if (now >= p.deadline) {
            out_("error timeout");
            done = true;
        }
    }
    if (done)
        pending_.reset();
    return done;
}

} // namespace eng
