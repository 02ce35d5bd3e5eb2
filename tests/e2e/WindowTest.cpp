#include <cstdlib>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "e2e/support/E2eSession.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// The real client in a real window on a virtual X display; its own sound goes to a file, so that the test hears it.
Client window_client(const std::string& server, const std::string& dir) {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", (dir + "/audio.raw").c_str(), 1);
    Client c = Client::windowed(server, dir, {"xvfb-run", "-a", "-s", "-screen 0 1400x900x24 -nolisten tcp"});
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    return c;
}

// A screenshot, and what the checks ask of it. Points are in canvas units (1280 x 720, centre 0,0, y up); the
// window is 1280 x 720, so a unit is a pixel.
struct Shot {
    int w = 0, h = 0;
    std::vector<unsigned char> px;

    explicit Shot(const std::string& path) {
        int n = 0;
        unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
        if (data) {
            px.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
            stbi_image_free(data);
        }
    }
    bool ok() const { return w == 1280 && h == 720 && !px.empty(); }
    const unsigned char* at(int cx, int cy) const {
        const int x = std::clamp(cx + 640, 0, w - 1), y = std::clamp(360 - cy, 0, h - 1);
        return &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
    }
    // The share of pixels in a canvas rectangle (centre, size) that pass `test`.
    double share(int cx, int cy, int sw, int sh, const std::function<bool(const unsigned char*)>& test) const {
        long hit = 0, all = 0;
        for (int y = cy - sh / 2; y < cy + sh / 2; ++y)
            for (int x = cx - sw / 2; x < cx + sw / 2; ++x, ++all)
                hit += test(at(x, y));
        return all ? static_cast<double>(hit) / static_cast<double>(all) : 0;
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

TEST(Window, ShowsTheLoginChooserTheHomeScreenAndATableInADeal) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    DevServer server(5, 0, {"--fast"});
    ASSERT_TRUE(server.ok());
    const std::string dir = temp_dir("window");
    Client c = window_client(server.base(), dir);

    // The login chooser: the sign-in panel with its two buttons, captions drawn on them.
    ASSERT_TRUE(c.cmd("until-shown LoginTypePopup/Guest 30", 40s).ok) << c.log();
    ASSERT_NE(c.log().find("window: x11"), std::string::npos) << "no window was opened:\n" << c.log();
    ASSERT_TRUE(c.cmd("shot " + dir + "/login.png").ok);
    {
        Shot s(dir + "/login.png");
        ASSERT_TRUE(s.ok()) << s.w << "x" << s.h;
        EXPECT_GT(s.colours(), 200u) << "the window looks blank";
        // Guest: (0, 20) in a popup at the centre, 400 x 70, red with a white caption.
        EXPECT_GT(s.share(0, 20, 380, 60, reddish), 0.5);
        EXPECT_GT(s.share(0, 20, 300, 40, whitish), 0.03) << "no caption on the Guest button";
        EXPECT_GT(s.share(0, 110, 300, 40, [](const unsigned char* p) { return p[0] > 180 && p[2] < 140; }), 0.02)
            << "no gold title over the buttons";
    }

    // The home screen: the three big choices.
    ASSERT_TRUE(c.cmd("press Guest").ok);
    ASSERT_TRUE(c.cmd("until Home 20").ok) << c.log();
    ASSERT_TRUE(c.cmd("until-shown Play_Now 5").ok);
    // The daily bonus opens over it on arrival: closed as a person would.
    ASSERT_TRUE(c.wait_object(
        "Daily_Bonus_Manager", [](const Json& o) { return o["scale"][0].get<float>() == 1; }, 5));
    ASSERT_TRUE(c.cmd("press Daily_Bonus_Manager/Close").ok);
    ASSERT_TRUE(c.cmd("wait 0.5").ok);
    ASSERT_TRUE(c.cmd("shot " + dir + "/home.png").ok);
    {
        Shot s(dir + "/home.png");
        ASSERT_TRUE(s.ok());
        EXPECT_GT(s.colours(), 200u);
        EXPECT_GT(s.share(-340, 40, 280, 200, reddish), 0.5) << "Play Now";
        EXPECT_GT(s.share(-340, 40, 200, 40, whitish), 0.03) << "no caption on Play Now";
        EXPECT_GT(s.share(0, 40, 280, 200, [](const unsigned char* p) { return p[2] > p[0] + 50; }), 0.5) << "Tables";
    }

    // A table in the middle of a deal: a card has landed in a row.
    ASSERT_TRUE(c.cmd("press Play_Now").ok);
    ASSERT_TRUE(c.cmd("until Game 20").ok) << c.log();
    bool dealt = false;
    for (int i = 0; i < 200 && !dealt; ++i) {
        Reply r = c.cmd("dump Game_Controller/Andar_Lane/Andar");
        ASSERT_TRUE(r.ok) << r.status;
        dealt = r.data.size() >= 2; // the row and at least one card
        if (!dealt)
            c.cmd("wait 0.1");
    }
    ASSERT_TRUE(dealt) << "no card was dealt\n" << c.log();
    ASSERT_TRUE(c.cmd("shot " + dir + "/table.png").ok);
    {
        Shot s(dir + "/table.png");
        ASSERT_TRUE(s.ok());
        EXPECT_GT(s.colours(), 200u);
        // The felt covers the table, apart from what lies on it.
        EXPECT_GT(s.share(0, 40, 1000, 380, greenish), 0.6) << "no felt on the table";
        // A card face in the Andar row, and the own name under the own seat.
        EXPECT_GT(s.share(0, 114, 340, 80, whitish), 0.04) << "no card in the Andar row";
        EXPECT_GT(s.share(0, -192, 160, 24, whitish), 0.03) << "no name under the own seat";
        // The row labels are drawn as text in their colours.
        EXPECT_GT(s.share(240, 114, 120, 40, reddish), 0.05) << "no ANDAR label";
    }

    // Button clicks play through the sound device.
    std::ifstream audio(dir + "/audio.raw", std::ios::binary);
    std::string samples((std::istreambuf_iterator<char>(audio)), std::istreambuf_iterator<char>());
    EXPECT_NE(samples.find_first_not_of('\0'), std::string::npos) << "no sound was played";

    EXPECT_TRUE(c.cmd("quit").ok);
}

} // namespace
