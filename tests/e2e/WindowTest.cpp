#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "e2e/support/E2eSession.h"
#include "support/ChildProcess.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// A virtual X display of our own, so that xdotool can click in it as a person would.
class Display {
public:
    Display() {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
            return;
        const std::string dir = temp_dir("xvfb");
        if (!xvfb_.start({"Xvfb", "-displayfd", "1", "-screen", "0", "2000x1200x24", "-nolisten", "tcp", "-ac"}, {},
                         dir + "/xvfb.log"))
            return;
        if (auto n = xvfb_.read_line(10s); n && !n->empty())
            name_ = ":" + *n;
    }
    bool ok() const { return !name_.empty(); }
    const std::string& name() const { return name_; }

    // Runs xdotool on this display; its first line of output.
    std::string xdotool(const std::string& args) const {
        const std::string command = "DISPLAY=" + name_ + " xdotool " + args + " 2>/dev/null";
        std::string out;
        if (FILE* p = ::popen(command.c_str(), "r")) {
            char buf[256];
            if (std::fgets(buf, sizeof buf, p))
                out = buf;
            ::pclose(p);
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    }

private:
    ChildProcess xvfb_;
    std::string name_;
};

// The client's window on the display: its size, and clicks at canvas points (1280 x 720, centre 0,0, y up).
class Window {
public:
    Window(const Display& d, std::string id) : d_(d), id_(std::move(id)) {}
    bool ok() const { return !id_.empty(); }
    void size(int& w, int& h) const {
        w = h = 0;
        const std::string geometry = d_.xdotool("getwindowgeometry " + id_ + " | sed -n 's/.*Geometry: //p'");
        std::sscanf(geometry.c_str(), "%dx%d", &w, &h);
    }
    void resize(int w, int h) const {
        d_.xdotool("windowsize " + id_ + " " + std::to_string(w) + " " + std::to_string(h));
    }
    void click(float cx, float cy) const {
        int w = 0, h = 0;
        size(w, h);
        const float s = std::min(static_cast<float>(w) / 1280.0f, static_cast<float>(h) / 720.0f);
        const int x = static_cast<int>(std::lround((static_cast<float>(w) - 1280 * s) / 2 + (cx + 640) * s));
        const int y = static_cast<int>(std::lround((static_cast<float>(h) - 720 * s) / 2 + (360 - cy) * s));
        d_.xdotool("mousemove --window " + id_ + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }

private:
    const Display& d_;
    std::string id_;
};

// A screenshot, read in canvas units whatever the window's size (the canvas is letterboxed into the window).
struct Shot {
    int w = 0, h = 0;
    float s = 1, ox = 0, oy = 0;
    std::vector<unsigned char> px;

    explicit Shot(const std::string& path) {
        int n = 0;
        unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
        if (data) {
            px.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
            stbi_image_free(data);
        }
        s = std::min(static_cast<float>(w) / 1280.0f, static_cast<float>(h) / 720.0f);
        ox = (static_cast<float>(w) - 1280 * s) / 2;
        oy = (static_cast<float>(h) - 720 * s) / 2;
    }
    bool ok() const { return w > 0 && h > 0 && !px.empty(); }
    const unsigned char* pixel(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
    }
    int px_x(float cx) const { return static_cast<int>(std::floor(ox + (cx + 640) * s)); }
    int px_y(float cy) const { return static_cast<int>(std::floor(oy + (360 - cy) * s)); }
    const unsigned char* at(float cx, float cy) const { return pixel(px_x(cx), px_y(cy)); }
    // The share of pixels in a canvas rectangle (centre, size) that pass `test`.
    double share(float cx, float cy, float sw, float sh, const std::function<bool(const unsigned char*)>& test) const {
        long hit = 0, all = 0;
        for (int y = px_y(cy + sh / 2); y < px_y(cy - sh / 2); ++y)
            for (int x = px_x(cx - sw / 2); x < px_x(cx + sw / 2); ++x, ++all)
                hit += test(pixel(x, y));
        return all ? static_cast<double>(hit) / static_cast<double>(all) : 0;
    }
    // The largest brightness step between neighbouring pixels along a canvas line, every pixel of it: a seam
    // between the slices of a framed picture is a line of background across it.
    int largest_step(float x0, float y0, float x1, float y1) const {
        const int a = px_x(x0), b = px_y(y0), c = px_x(x1), d = px_y(y1);
        const int n = std::max(std::abs(c - a), std::abs(d - b));
        int worst = 0, last = -1;
        for (int i = 0; i <= n; ++i) {
            const unsigned char* p = pixel(a + (c - a) * i / std::max(n, 1), b + (d - b) * i / std::max(n, 1));
            const int lum = (p[0] * 3 + p[1] * 6 + p[2]) / 10;
            if (last >= 0)
                worst = std::max(worst, std::abs(lum - last));
            last = lum;
        }
        return worst;
    }
    // How many different colours the whole picture has: a blank or one-colour window has almost none.
    size_t colours() const {
        std::vector<bool> seen(1 << 15, false);
        size_t n = 0;
        for (size_t i = 0; i < px.size(); i += 4) {
            const unsigned k = (px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | (px[i + 2] >> 3);
            if (!seen[k]) {
                seen[k] = true;
                ++n;
            }
        }
        return n;
    }
};

bool whitish(const unsigned char* p) {
    return p[0] > 200 && p[1] > 200 && p[2] > 200;
}
bool reddish(const unsigned char* p) {
    return p[0] > p[1] + 50 && p[0] > p[2] + 50;
}
bool greenish(const unsigned char* p) {
    return p[1] > p[0] + 25 && p[1] > p[2] + 5;
}
bool bright_green(const unsigned char* p) {
    return p[1] > 200 && p[0] < 160 && p[2] < 170;
}
bool goldish(const unsigned char* p) {
    return p[0] > 180 && p[1] > 140 && p[2] < 140;
}
bool lighter_than_panel(const unsigned char* p) {
    return p[0] > 90 || p[1] > 90 || p[2] > 110;
}

struct WindowSession : ::testing::Test {
    void SetUp() override {
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0 || !display.ok())
            GTEST_SKIP() << "Xvfb or xdotool is not installed (./test installs them)";
        ASSERT_TRUE(server.ok());
        dir = temp_dir("window");
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", (dir + "/audio.raw").c_str(), 1);
        std::vector<std::string> launcher{"env", "DISPLAY=" + display.name()};
        launcher.insert(launcher.end(), environment.begin(), environment.end());
        client.emplace(Client::windowed(server.base(), dir, launcher));
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILE");
    }
    Client& c() { return *client; }
    Shot shot(const std::string& name) {
        EXPECT_TRUE(c().cmd("shot " + dir + "/" + name + ".png").ok);
        return Shot(dir + "/" + name + ".png");
    }
    // A click on Guest at the login chooser; at home the daily bonus opens on arrival and is closed with a click on
    // its X.
    void sign_in_as_guest(const Window& win) {
        win.click(0, 20);
        ASSERT_TRUE(c().cmd("until Home 20").ok) << c().log();
        ASSERT_TRUE(c().cmd("until-shown Play_Now 5").ok);
        // The daily bonus opens over it on arrival, below the title: closed with a click on its X.
        ASSERT_TRUE(c().wait_object(
            "Daily_Bonus_Manager", [](const Json& o) { return o["scale"][0].get<float>() == 1; }, 5));
        win.click(320, 160); // its X, below the title
        ASSERT_TRUE(c().wait_object(
            "Daily_Bonus_Manager", [](const Json& o) { return !o.value("shown", true); }, 5));
    }
    // Resizes the window to `scale` of the canvas and waits until the picture has that size.
    Shot shot_at(const Window& win, float scale, const std::string& name) {
        const int w = static_cast<int>(std::lround(1280 * scale)), h = static_cast<int>(std::lround(720 * scale));
        win.resize(w, h);
        for (int i = 0; i < 50; ++i) {
            c().cmd("wait 0.1");
            Shot s = shot(name);
            if (s.w == w && s.h == h)
                return s;
        }
        return shot(name);
    }

    Display display;
    DevServer server{5, 0, {"--fast"}};
    std::string dir;
    std::optional<Client> client;
    std::vector<std::string> environment; // more of the client's environment, as NAME=VALUE
};

// A plain desktop: no file chooser on the client's PATH.
struct PlainDesktopWindow : WindowSession {
    PlainDesktopWindow() { environment = {"PATH=" + temp_dir("empty-path")}; }
};

// A framed button, at its centre and size: no line of background across it, along a row near its top edge
// (across the upright seams) and a column near its left edge (across the level ones), clear of the caption.
void expect_seamless(const Shot& s, float cx, float cy, float w, float h, const std::string& what) {
    const float top = cy + h / 2 - 8, left = cx - w / 2 + 10;
    EXPECT_LT(s.largest_step(cx - w / 2 + 4, top, cx + w / 2 - 4, top), 40) << what << " at " << s.w << " x " << s.h;
    EXPECT_LT(s.largest_step(left, cy - h / 2 + 8, left, cy + h / 2 - 8), 40) << what << " at " << s.w << " x " << s.h;
}

TEST_F(WindowSession, APlayerClicksThroughTheLoginAQuickGameABetAndLeavesAndEveryScreenLooksRight) {
    // The login chooser: the sign-in panel with its two buttons, captions drawn on them.
    ASSERT_TRUE(c().cmd("until-shown LoginTypePopup/Guest 30", 40s).ok) << c().log();
    ASSERT_NE(c().log().find("window: x11"), std::string::npos) << "no window was opened:\n" << c().log();
    const std::string win_id = display.xdotool("search --name '^Kalvo-Tenri$'");
    const Window win(display, win_id);
    ASSERT_TRUE(win.ok()) << "xdotool finds no window";
    {
        Shot s = shot("login");
        ASSERT_TRUE(s.ok());
        EXPECT_GT(s.colours(), 200u) << "the window looks blank";
        // Guest: (0, 20) in a popup at the centre, 400 x 70, red with a white caption.
        EXPECT_GT(s.share(0, 20, 380, 60, reddish), 0.5);
        EXPECT_GT(s.share(0, 20, 300, 40, whitish), 0.03) << "no caption on the Guest button";
        EXPECT_GT(s.share(0, 100, 300, 40, goldish), 0.02) << "no gold title over the buttons";
        // The game's big gold title lies behind the panel's top: none of it shows through.
        EXPECT_LT(s.share(-225, 132, 150, 26, goldish), 0.001) << "the title shows through the sign-in panel";
    }
    // F11 and back, with no window manager to restore anything: the window gets its old size again.
    {
        int w0 = 0, h0 = 0, w2 = 0, h2 = 0;
        win.size(w0, h0);
        display.xdotool("key --window " + win_id + " F11");
        ASSERT_TRUE(c().cmd("wait 0.8").ok);
        ASSERT_TRUE(shot("full").ok());
        display.xdotool("key --window " + win_id + " F11");
        ASSERT_TRUE(c().cmd("wait 0.8").ok);
        win.size(w2, h2);
        EXPECT_EQ(w2, w0);
        EXPECT_EQ(h2, h0);
        Shot back = shot("windowed");
        EXPECT_EQ(back.w, w0) << "the picture has the window's size again";
        EXPECT_EQ(back.h, h0);
    }
    for (float scale : {0.9f, 1.5f, 0.75f}) {
        Shot s = shot_at(win, scale, "login-" + std::to_string(static_cast<int>(scale * 100)));
        ASSERT_TRUE(s.ok());
        expect_seamless(s, 0, 20, 400, 70, "the Guest button");
        expect_seamless(s, 0, -80, 400, 70, "the Facebook button");
    }
    win.resize(1280, 720);

    // A click on Guest signs in; the home screen shows the three big choices.
    ASSERT_NO_FATAL_FAILURE(sign_in_as_guest(win));
    ASSERT_TRUE(c().cmd("wait 0.5").ok);
    {
        Shot s = shot_at(win, 1.0f, "home");
        ASSERT_TRUE(s.ok());
        EXPECT_GT(s.share(-340, 40, 280, 200, reddish), 0.5) << "Play Now";
        EXPECT_GT(s.share(-340, 40, 200, 40, whitish), 0.03) << "no caption on Play Now";
        EXPECT_GT(s.share(0, 40, 280, 200, [](const unsigned char* p) { return p[2] > p[0] + 50; }), 0.5) << "Tables";
    }
    // Every framed button of the home screen, at window sizes whose scale leaves their edges between pixels.
    struct Framed {
        const char* name;
        float x, y, w, h;
    } framed[] = {{"Play Now", -340, 40, 300, 220},     {"Tables", 0, 40, 300, 220},
                  {"Private Table", 340, 40, 300, 220}, {"Lumo Varki", -200, -170, 340, 90},
                  {"Ad", 200, -170, 340, 90},           {"Store", 390, 310, 150, 60},
                  {"Menu", 560, 310, 130, 60}};
    for (float scale : {0.9f, 1.5f, 0.83f, 1.37f, 0.71f, 1.13f}) {
        Shot s = shot_at(win, scale, "home-" + std::to_string(static_cast<int>(scale * 100)));
        ASSERT_TRUE(s.ok());
        for (const Framed& f : framed)
            expect_seamless(s, f.x, f.y, f.w, f.h, std::string("the ") + f.name + " button");
    }
    win.resize(1280, 720);
    ASSERT_TRUE(shot_at(win, 1.0f, "home").ok());

    // Quick play: a seat at a table; then a bet on Bahar with a click whenever a betting window opens, until one
    // deal was won and one lost. The result rises beside the own seat after "WIN", green or red.
    win.click(-340, 40);
    ASSERT_TRUE(c().cmd("until Game 20").ok) << c().log();
    bool won = false, lost = false;
    for (int deal = 0; deal < 12 && !(won && lost); ++deal) {
        ASSERT_TRUE(c().wait_object(
            "Game_Controller/Footer/Bet_Handler", [](const Json& o) { return o["pos"][1].get<double>() > 45; }, 30))
            << "no betting window opened";
        const int chips = c().state()["Chips"].get<int>();
        win.click(300, -270);
        // The fast server's window is a second long: a click that came too late waits for the next deal.
        if (!c().wait_state([&](const Json& st) { return st["Chips"].get<int>() < chips; }, 3)) {
            ASSERT_TRUE(c().cmd("until-text Game_Controller/Countdown/Timer_Txt Game 30").ok);
            continue;
        }
        EXPECT_TRUE(c().cmd("until-shown Deal_Result/Winner 30").ok) << "no banner names the winning side";
        ASSERT_TRUE(c().cmd("until-shown Deal_Result/Own_Result 30").ok) << "no result after the deal";
        ASSERT_TRUE(c().cmd("wait 1.3").ok); // risen
        const std::string amount = c().object("Deal_Result/Own_Result").value("text", "");
        Shot s = shot("result-" + std::to_string(deal));
        ASSERT_TRUE(s.ok());
        const Json pos = c().object("Deal_Result/Own_Result")["pos"];
        const float x = pos[0].get<float>(), y = pos[1].get<float>();
        if (!amount.empty() && amount[0] == '+') {
            won = true;
            EXPECT_GT(s.share(x, y, 200, 50, bright_green), 0.03) << "a win of " << amount << " is not shown";
        } else if (!amount.empty() && amount[0] == '-') {
            lost = true;
            EXPECT_GT(s.share(x, y, 200, 50, reddish), 0.03) << "a loss of " << amount << " is not shown";
        }
        ASSERT_TRUE(c().cmd("until-text Game_Controller/Countdown/Timer_Txt Game 30").ok);
    }
    EXPECT_TRUE(won && lost) << "twelve deals did not give both a win and a loss";
    {
        Shot s = shot("table");
        EXPECT_GT(s.share(0, 40, 1000, 380, greenish), 0.5) << "no felt on the table";
        EXPECT_GT(s.share(0, -202, 160, 24, whitish), 0.03) << "no name under the own seat";
    }

    // The menu, then the leave question: the cards under its panel do not show through.
    win.click(-580, 320);
    ASSERT_TRUE(c().wait_object(
        "Game_Controller/Menu_Popup", [](const Json& o) { return o["pos"][0].get<double>() > -1; }, 5));
    ASSERT_TRUE(c().cmd("wait 0.6").ok);
    win.click(-460, 230);
    ASSERT_TRUE(c().wait_object(
        "Pop_Up_Manager_Game/Alert_Popup", [](const Json& o) { return o["scale"][0].get<double>() > 0.99; }, 5));
    ASSERT_TRUE(c().cmd("wait 0.3").ok);
    {
        Shot s = shot("leave");
        // Between the question and the top of the panel, over the Andar row.
        EXPECT_LT(s.share(0, 118, 540, 40, lighter_than_panel), 0.002) << "the table shows through the question";
    }
    win.click(-110, -60);
    ASSERT_TRUE(c().cmd("until Home 20").ok) << c().log();

    // Button clicks play through the sound device.
    std::ifstream audio(dir + "/audio.raw", std::ios::binary);
    std::string samples((std::istreambuf_iterator<char>(audio)), std::istreambuf_iterator<char>());
    EXPECT_NE(samples.find_first_not_of('\0'), std::string::npos) << "no sound was played";
    EXPECT_TRUE(c().cmd("quit").ok);
}

#ifdef KT_XDND_SEND
// Drops `file` on the window through the X drag-and-drop protocol, as a file manager does; the sender's exit code.
int xdnd_drop(const Display& d, const std::string& window, const std::string& file) {
    return std::system(("DISPLAY=" + d.name() + " " KT_XDND_SEND " " + window + " '" + file + "'").c_str());
}

TEST_F(PlainDesktopWindow, WithoutAChooserThePictureChangeSaysToDropAFileAndADroppedFileChangesThePicture) {
    ASSERT_TRUE(c().cmd("until-shown LoginTypePopup/Guest 30", 40s).ok) << c().log();
    const std::string win_id = display.xdotool("search --name '^Kalvo-Tenri$'");
    const Window win(display, win_id);
    ASSERT_TRUE(win.ok()) << "xdotool finds no window";
    ASSERT_NO_FATAL_FAILURE(sign_in_as_guest(win));
    ASSERT_TRUE(c().cmd("press Profile_Open").ok);
    ASSERT_TRUE(c().cmd("press Change_Picture").ok);
    ASSERT_TRUE(c().cmd("until-text Toast/Text Drop 5").ok) << c().log();
    EXPECT_EQ(c().object("Toast/Text").value("text", ""), "Drop a PNG or JPEG file on the window");
    ASSERT_TRUE(shot("drop-hint").ok());

    const std::string picture = dir + "/../dropped.png";
    ASSERT_EQ(std::system(("curl -s -o '" + picture + "' '" + server.base() + "avatars/5.png'").c_str()), 0);
    const std::string before = c().state()["ProfilePic"];
    ASSERT_EQ(xdnd_drop(display, win_id, picture), 0) << c().log();
    ASSERT_TRUE(c().wait_state(
        [&](const Json& s) {
            const std::string pp = s["ProfilePic"];
            return pp != before && pp.rfind("/uploads/", 0) == 0;
        },
        10))
        << c().log();

    // A FIFO dropped on the window: refused with a toast, and the window goes on answering.
    const std::string fifo = dir + "/dropped-fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(xdnd_drop(display, win_id, fifo), 0);
    ASSERT_TRUE(c().cmd("until-text Toast/Text read 5").ok) << c().log();
    EXPECT_EQ(c().object("Toast/Text").value("text", ""), "That file could not be read as a PNG or JPEG picture.");
    Shot s = shot("unreadable");
    ASSERT_TRUE(s.ok());
    EXPECT_LT(s.share(-580, 310, 60, 60, goldish), 0.2) << "the header's frame covers the new picture";
    EXPECT_TRUE(c().cmd("quit").ok);
}
#endif

TEST(WindowStart, AnUnreachableServerShowsTheAddressAndTheTriesOnTheLoadingScreen) {
    Client c("http://127.0.0.1:9/");
    ASSERT_TRUE(c.wait_object(
        "ConnectionStatus",
        [](const Json& o) { return o.value("text", "").find("2 tries failed") != std::string::npos; }, 20))
        << c.log();
    EXPECT_NE(c.object("ConnectionStatus").value("text", "").find("http://127.0.0.1:9/"), std::string::npos);
    EXPECT_TRUE(shown(c, "Quit"));
    ASSERT_TRUE(c.cmd("press Quit").ok);
    EXPECT_EQ(c.quit(), 0);
}

} // namespace
