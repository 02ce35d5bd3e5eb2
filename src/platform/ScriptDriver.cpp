/*
 * Runs a world from text commands, one per line, and answers through the output callback with "ok"
 * or a line starting with "error". A reader thread cuts the input into numbered lines and queues
 * them; tick() takes them off the queue and runs the matching handler from commands() through a
 * Call. Lines run strictly in order: a handler that waits leaves a pending condition, and tick()
 * starts no further line until poll() has settled it. The line queue is what the two threads
 * share, while the handlers that touch the world run inside tick().
 */
#include "platform/ScriptDriver.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/Backend.h"
#include "platform/Object.h"
#include "platform/Person.h"
#include "platform/RowList.h"
#include "platform/Services.h"
#include "platform/ThreadName.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace eng {
namespace {

// Seconds an until command waits when its line gives no timeout.
constexpr double kDefaultTimeout = 10.0;
// How long the reader waits on its input before it looks whether the driver is gone.
constexpr int kReaderPollMs = 100;

// The whole word has to be a number: "1.5" passes, while "1.5s" stops the parse at the "s" and
// fails. A negative value or NaN fails the last comparison. `out` may be written even when the
// result is false.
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
    // Only one separator after the word is dropped, so further blanks stay in the rest: from "Box
    // hi" the word is "Box" and the rest is " hi". Commands that use the rest as free text depend
    // on this.
    rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    return word;
}

Json vec2(float x, float y) {
    return Json::array({x, y});
}

} // namespace

// The line queue between the reader thread and the driver. Both hold it through a shared_ptr, and
// the stop flag is how the driver tells the reader to end.
class ScriptDriver::Lines {
public:
    explicit Lines(const MainQueue& wakes) : wakes_(wakes) {}
    void push(int line_no, std::string line) {
        {
            // The lock ends with this block, so the wake below happens with the mutex free and
            // after the line can be popped.
            std::lock_guard lock(mutex_);
            queue_.emplace_back(line_no, std::move(line));
        }
        wakes_.wake(); // a window waiting for something to move
    }
    // Does not block: an empty queue gives false at once and leaves both outputs as they were.
    bool pop(std::string& line, int& line_no) {
        std::lock_guard lock(mutex_);
        if (queue_.empty())
            return false;
        line_no = queue_.front().first;
        line = std::move(queue_.front().second);
        queue_.pop_front();
        return true;
    }
    void stop() { stopping_ = true; }
    bool stopping() const { return stopping_; }

    // Reader thread: whole lines of fd, numbered from 1, until its end or until the driver stops.
    void read(int fd) {
        std::string buffer;
        int line_no = 0;
        char chunk[4096];
        while (!stopping()) {
            pollfd p{fd, POLLIN, 0};
            // The wait has a time limit so that the loop looks at the stop flag even when no input
            // arrives. A plain blocking read would keep the destructor's join waiting for the next
            // input.
            const int ready = ::poll(&p, 1, kReaderPollMs);
            if (ready == 0 || (ready < 0 && errno == EINTR))
                continue;
            if (ready < 0)
                break;
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            // Zero is the end of the input and a negative value is a read error; both end the
            // loop, and what was read so far is still handed on below.
            if (got <= 0)
                break;
            buffer.append(chunk, static_cast<size_t>(got));
            // One chunk may hold several lines and the start of another. With "back\nwa" in the
            // buffer, "back" is pushed, start becomes 5, and the erase leaves "wa" to be completed
            // by the next chunk.
            size_t start = 0;
            for (size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1)
                push(++line_no, buffer.substr(start, end - start));
            buffer.erase(0, start);
        }
        // A last line without a newline still counts as a line.
        if (!buffer.empty())
            push(++line_no, std::move(buffer));
    }

private:
    // A reference, so the queue must outlive the reader thread; the driver's destructor joins that
    // thread.
    const MainQueue& wakes_;
    std::mutex mutex_;
    std::deque<std::pair<int, std::string>> queue_; // guarded by mutex_
    std::atomic<bool> stopping_{false};
};

// What a handler sees of the driver while its command runs: the words left on the line and the
// ways to answer. It lives on the stack of begin(), so a condition given to wait() must not refer
// to it. A handler ends in one answer or one wait(), since whoever sends the commands counts on
// one result for each.
class ScriptDriver::Call {
public:
    Call(ScriptDriver& driver, const Command& command, int line_no, std::string rest)
        : driver_(driver), command_(command), line_no_(line_no), rest_(std::move(rest)) {}

    const char* name() const { return command_.name; }
    World& world() { return driver_.world_; }
    Backend& backend() { return driver_.backend_; }
    // The next word of the line; "" when there is none.
    std::string word() { return take_word(rest_); }
    // What is left of the line after the words taken.
    const std::string& rest() const { return rest_; }

    void print(const std::string& line) { driver_.out_(line); }
    void ok() { driver_.status_ok(); }
    void error(const std::string& reason) { driver_.status_error(line_no_, reason); }
    void usage_error() { error(std::string("usage: ") + command_.name + " " + command_.usage); }
    // The object at path; nullptr after answering with the reason when there is none.
    Object* object(const std::string& path) {
        std::string reason;
        Object* o = resolve(world(), path, reason);
        if (!o)
            error(reason);
        return o;
    }
    // Finishes in a later frame: ok once met holds; at the deadline ok when ok_at_deadline, else "error timeout".
    void wait(double seconds, std::function<bool()> met, bool ok_at_deadline) {
        // No answer is given here. begin() polls right after the handler returns, and later calls
        // of tick() poll again until the condition or the deadline settles it.
        driver_.pending_ = Pending{world().real_time() + seconds, std::move(met), ok_at_deadline};
    }
    void quit() { driver_.quit_ = true; }

private:
    ScriptDriver& driver_;
    const Command& command_;
    int line_no_;
    std::string rest_;
};

namespace {

using Call = ScriptDriver::Call;

// With no condition only the clock can end the wait, and reaching the deadline counts as success.
// "wait 0" is therefore answered in the same tick.
void run_wait(Call& c) {
    double s = 0;
    if (!parse_seconds(c.word(), s)) {
        c.error("wait needs seconds");
        return;
    }
    c.wait(s, nullptr, true);
}

// An until command's words, then its optional timeout; false after answering with the usage when one is missing.
template <size_t N> bool until_words(Call& c, std::array<std::string, N>& words, double& seconds) {
    // Once a word is missing the later ones are not read. Words end at blanks, so the TEXT of
    // until-text is a single word: in "until-text Title Hello there" the word "there" is taken for
    // the timeout and the usage is answered.
    bool given = true;
    for (auto& w : words)
        given = given && !(w = c.word()).empty();
    seconds = kDefaultTimeout;
    const std::string timeout = c.word();
    if (given && (timeout.empty() || parse_seconds(timeout, seconds)))
        return true;
    c.usage_error();
    return false;
}

// Looks the path up afresh on each call, because the object may appear, go away or be replaced
// while a command waits. A path that does not resolve just counts as not shown yet, so the reason
// is dropped.
Object* shown_object(World& world, const std::string& path) {
    std::string reason;
    Object* o = ScriptDriver::resolve(world, path, reason);
    return o && o->seen() ? o : nullptr;
}

void run_until(Call& c) {
    std::array<std::string, 1> scene;
    double s = 0;
    if (!until_words(c, scene, s))
        return;
    // The condition runs again in later frames, after this function has returned, so it holds its
    // own copy of the scene name. The world is captured by reference and outlives the wait.
    c.wait(
        s, [&world = c.world(), scene = scene[0]] { return world.active_scene() == scene; }, false);
}

void run_until_shown(Call& c) {
    std::array<std::string, 1> path;
    double s = 0;
    if (!until_words(c, path, s))
        return;
    c.wait(
        s, [&world = c.world(), path = path[0]] { return shown_object(world, path) != nullptr; }, false);
}

void run_until_text(Call& c) {
    std::array<std::string, 2> words; // PATH TEXT
    double s = 0;
    if (!until_words(c, words, s))
        return;
    // Met when the object is seen and its Text contains the wanted word anywhere. An object
    // without a Text component does not meet it, so the command then runs into its timeout.
    auto met = [&world = c.world(), path = words[0], text = words[1]] {
        Object* o = shown_object(world, path);
        auto* t = o ? o->get<Text>() : nullptr;
        return t && t->text.find(text) != std::string::npos;
    };
    c.wait(s, met, false);
}

// The widget of the object the next word names, when a person can reach it; nullptr after answering otherwise.
template <class W> W* reachable(Call& c, const char* kind) {
    // Each way out with nullptr has already sent its error, the missing object through
    // Call::object(), so callers simply return without answering again.
    Object* o = c.object(c.word());
    if (!o)
        return nullptr;
    auto* w = o->get<W>();
    if (!w)
        c.error(o->path() + " is not " + kind);
    else if (const std::string why = Person::out_of_reach(c.world(), *o); !why.empty())
        c.error(why);
    else
        return w;
    return nullptr;
}

void run_press(Call& c) {
    auto* b = reachable<Button>(c, "a button");
    if (!b)
        return;
    // Being within reach does not mean the button accepts a press, so this gets an error of its
    // own.
    if (!b->interactable) {
        c.error(b->object().path() + " is not interactable");
        return;
    }
    Person::press(b->object(), *b);
    c.ok();
}

void run_type(Call& c) {
    auto* f = reachable<InputField>(c, "a text field");
    if (!f)
        return;
    // The path was taken off by reachable(), so the rest is the text itself, inner blanks
    // included.
    Person::type(f->object(), *f, c.rest());
    c.ok();
}

// A file dropped on the window, as a person drags one from the file manager.
void run_drop(Call& c) {
    // The whole rest of the line is the file, so a name with blanks works here.
    if (c.rest().empty())
        c.usage_error();
    else if (!Person::drop(c.world(), c.rest()))
        c.error("no gallery picker in this build");
    else
        c.ok();
}

// The list PATH lies in (or PATH itself, when it is one) and PATH's object, when a person can reach that list;
// nullptr after answering otherwise.
Object* reachable_list(Call& c, Object*& target) {
    // The target is set even when the result is nullptr, so callers look at it only after checking
    // the returned list.
    target = c.object(c.word());
    if (!target)
        return nullptr;
    Object* list = target->get<ScrollView>() ? target : enclosing_list(*target);
    if (!list)
        c.error(target->path() + " is in no list");
    else if (const std::string why = Person::out_of_reach(c.world(), *list); !why.empty())
        c.error(why);
    else
        return list;
    return nullptr;
}

// A list builds only the rows in view: a PATH through a row not built yet ("List/Row_40/Join") scrolls its list
// until that row is built, as a person scrolling to it would.
void build_row_on_path(World& world, const std::string& path) {
    // Each part before a slash is tried as a list and the part after it as a row:
    // "Panel/List/Row_40/Join" tries "Panel" with "List", then "Panel/List" with "Row_40". Lookup
    // errors are ignored because the caller resolves the full path afterwards and reports what is
    // still missing.
    std::string ignored;
    for (auto slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        Object* list = ScriptDriver::resolve(world, path.substr(0, slash), ignored);
        if (!list || !list->get<RowList>() || !list->shown())
            continue;
        const auto next = path.find('/', slash + 1);
        const auto row = path.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1);
        // A row that already has a widget needs no scrolling here; bringing it wholly into view is
        // left to scroll_into_view().
        if (!list->find(row) && scroll_to_row(*list, row))
            return;
    }
}

// Scrolls the enclosing list until PATH is wholly in view, as a person dragging it would.
void run_scroll_to(Call& c) {
    // Works on a copy of the rest, because reachable_list() still has to take the path from the
    // call itself.
    std::string words = c.rest();
    build_row_on_path(c.world(), take_word(words));
    Object* target = nullptr;
    if (Object* list = reachable_list(c, target)) {
        // When PATH is the list itself there is nothing to bring into view, and the command still
        // succeeds.
        if (list != target)
            scroll_into_view(*list, *target);
        c.ok();
    }
}

// Scrolls the list PATH lies in by DY canvas units, positive toward its end.
void run_scroll(Call& c) {
    Object* target = nullptr;
    Object* list = reachable_list(c, target);
    if (!list)
        return;
    const std::string dy = c.word();
    char* end = nullptr;
    const float by = dy.empty() ? 0 : std::strtof(dy.c_str(), &end);
    // The whole word must be a number, and negative ones are allowed. "inf" and "nan" also parse
    // as floats, so they are turned away explicitly before they can reach the scroll position.
    if (dy.empty() || !end || *end != '\0' || !std::isfinite(by)) {
        c.usage_error();
        return;
    }
    scroll_by(*list, by);
    c.ok();
}

void run_back(Call& c) {
    Person::back(c.world());
    c.ok();
}

// focus and pause: "on" or "off", told to the world.
void run_on_off(Call& c, void (*notify)(World&, bool)) {
    const std::string arg = c.word();
    if (arg != "on" && arg != "off") {
        c.error(std::string(c.name()) + " needs on or off");
        return;
    }
    notify(c.world(), arg == "on");
    c.ok();
}

void run_focus(Call& c) {
    run_on_off(c, &Person::focus);
}

void run_pause(Call& c) {
    run_on_off(c, &Person::pause);
}

void run_dump(Call& c) {
    // Prints one JSON line per object, a parent ahead of its children, and leaves out subtrees
    // about to be destroyed. It is a std::function because the lambda has to call itself by name.
    std::function<void(const Object&)> walk = [&](const Object& o) {
        c.print(json_text(ScriptDriver::describe(o)));
        for (auto& child : o.children())
            if (!child->destroy_pending())
                walk(*child);
    };
    const std::string path = c.word();
    if (path.empty()) {
        // Without a path the persistent objects come first, then those of the scene. The two roots
        // themselves are not printed. The "ok" after the last object marks the end of the dump.
        for (auto& child : c.world().persistent_root().children())
            walk(*child);
        for (auto& child : c.world().scene_root().children())
            walk(*child);
        c.ok();
        return;
    }
    Object* o = c.object(path);
    if (!o)
        return;
    walk(*o);
    c.ok();
}

void run_state(Call& c) {
    if (!c.world().state_provider) {
        c.error("no global state yet");
        return;
    }
    c.print(json_text(c.world().state_provider()));
    c.ok();
}

void run_shot(Call& c) {
    // The file is a single word here, so its name cannot contain blanks.
    const std::string file = c.word();
    std::string reason;
    if (file.empty())
        c.error("shot needs a file");
    else if (!c.backend().screenshot(c.world(), file, reason))
        c.error(reason);
    else
        c.ok();
}

void run_quit(Call& c) {
    // Only sets a flag after answering: tick() then takes no more lines, and those still queued
    // stay unrun.
    c.ok();
    c.quit();
}

} // namespace

// Each entry holds the name, the words shown in a usage error and the handler. Names are compared
// whole, so "scroll" and "scroll-to" do not clash and the order of the entries does not matter.
const std::vector<ScriptDriver::Command>& ScriptDriver::commands() {
    static const std::vector<Command> table = {
        {"wait", "S", run_wait},
        {"until", "SCENE [S]", run_until},
        {"until-shown", "PATH [S]", run_until_shown},
        {"until-text", "PATH TEXT [S]", run_until_text},
        {"press", "PATH", run_press},
        {"type", "PATH TEXT", run_type},
        {"drop", "FILE", run_drop},
        {"scroll-to", "PATH", run_scroll_to},
        {"scroll", "PATH DY", run_scroll},
        {"back", "", run_back},
        {"focus", "on|off", run_focus},
        {"pause", "on|off", run_pause},
        {"dump", "[PATH]", run_dump},
        {"state", "", run_state},
        {"shot", "FILE", run_shot},
        {"quit", "", run_quit},
    };
    return table;
}

ScriptDriver::ScriptDriver(World& world, Backend& backend, Output out)
    : world_(world), backend_(backend), out_(std::move(out)), lines_(std::make_shared<Lines>(world.queue())) {}

ScriptDriver::~ScriptDriver() {
    // The stop has to come before the join, or the join would last until the input ends by itself.
    // The reader notices the flag after at most about one poll interval when it is idle.
    lines_->stop();
    if (reader_.joinable())
        reader_.join();
}

bool ScriptDriver::open(const std::string& source) {
    // A driver takes one source in its life: the thread stays joinable after it has finished
    // reading, so a second open() is refused.
    if (reader_.joinable())
        return false;
    const int fd = source == "-" ? STDIN_FILENO : ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The thread holds its own reference to the lines and owns the descriptor, which it closes
    // when reading ends. Standard input belongs to the process and is left open.
    reader_ = std::thread([lines = lines_, fd] {
        name_this_thread("kt-script");
        lines->read(fd);
        if (fd != STDIN_FILENO)
            ::close(fd);
    });
    return true;
}

void ScriptDriver::feed(const std::string& line) {
    // Fed lines have a counter of their own, apart from the reader's numbering, but go through the
    // same queue.
    lines_->push(++fed_, line);
}

void ScriptDriver::tick() {
    // An unfinished wait blocks everything behind it. Once it is settled, this same call goes on
    // with the queued lines and runs as many as finish at once.
    if (pending_ && !poll())
        return;
    std::string line;
    int line_no = 0;
    while (!quit_ && lines_->pop(line, line_no))
        if (!begin(line, line_no))
            return;
}

void ScriptDriver::status_ok() {
    out_("ok");
}

void ScriptDriver::status_error(int line_no, const std::string& reason) {
    out_("error line " + std::to_string(line_no) + ": " + reason);
}

// Paths are tried below the scene root first, then below the persistent root, so a scene object
// wins over a persistent one of the same path. `reason` is set only when the result is nullptr.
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
        // The part before the first slash holds no slash itself, so this recursion goes one level
        // deep and uses the bare name rules below.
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
        if (o.seen()) {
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

// The widget keys appear only when the object has that widget, so a reader must expect them to be
// missing. If an object has both a Text and an InputField, "text" comes from the Text.
Json ScriptDriver::describe(const Object& o) {
    Json j = Json::object();
    j["path"] = o.path();
    j["name"] = o.name;
    j["shown"] = o.seen();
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

// True means the line is finished and the next may run; false means its command is now waiting.
bool ScriptDriver::begin(const std::string& raw, int line_no) {
    std::string rest = raw;
    // Lines are cut at the newline alone, so input with CRLF endings leaves a carriage return that
    // would become part of the last word.
    if (!rest.empty() && rest.back() == '\r')
        rest.pop_back();
    const std::string name = take_word(rest);
    // Blank lines and lines starting with "#" get no answer at all, though they still count in the
    // line numbers.
    if (name.empty() || name[0] == '#')
        return true;
    for (const Command& command : commands()) {
        if (name != command.name)
            continue;
        Call call(*this, command, line_no, std::move(rest));
        command.run(call);
        // Polling at once lets a condition that already holds be answered in this tick, without
        // costing a frame.
        return !pending_ || poll();
    }
    status_error(line_no, "unknown command \"" + name + "\"");
    return true;
}

// Needs a pending wait to be set. The condition is tested before the clock, so one that comes true
// on the very frame of the deadline still gives "ok". With a deadline at 7, "until" answers "error
// timeout" from time 7 on if its condition does not hold, where "wait" answers "ok".
bool ScriptDriver::poll() {
    Pending& p = *pending_;
    if (p.met && p.met())
        status_ok();
    else if (world_.real_time() < p.deadline)
        return false;
    else if (p.ok_at_deadline)
        status_ok();
    else
        out_("error timeout");
    // `p` refers into pending_, so the reset comes after its last use.
    pending_.reset();
    return true;
}

} // namespace eng
