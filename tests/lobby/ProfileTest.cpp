#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/IMGLoader.h"
#include "lobby/HomeFixture.h"
#include "lobby/Menu_UI.h"
#include "lobby/OpenGlry.h"
#include "platform/Person.h"
#include "platform/Toast.h"
#include "platform/desktop/PictureFile.h"

using eng::Json;

namespace {
using Profile = HomeFixture;

// A PNG file of the given size in the temporary folder.
std::string picture_file(int w, int h) {
    eng::ImageData img;
    img.width = w;
    img.height = h;
    img.rgba.assign(static_cast<size_t>(w) * h * 4, 180);
    const std::string path = ::testing::TempDir() + "/picked_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    std::ofstream(path, std::ios::binary) << eng::PictureFile::encode_png(img);
    return path;
}

// A JPEG file of a camera's size: slow to decode, scale and encode again.
std::string camera_picture(int w, int h) {
    std::string rgb(static_cast<size_t>(w) * h * 3, '\x60');
    const std::string path = ::testing::TempDir() + "/camera_" + std::to_string(w) + "x" + std::to_string(h) + ".jpg";
    EXPECT_TRUE(stbi_write_jpg(path.c_str(), w, h, 3, rgb.data(), 80));
    return path;
}

// Waits in real time until every picture asked for came back to the game, running a frame only when something
// waits in the main queue: the game's clock barely moves meanwhile.
bool picture_loaded(TestWorld& t) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (t.gallery.loaded < t.gallery.loads.size()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (t.world->queue().empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        else
            t.frames(1);
    }
    return true;
}

const char* kUpload = "http://127.0.0.1:8001/upp";
} // namespace

TEST_F(Profile, TheNameEditorSendsTheNameAsTypedAndTheAnswerShowsInTheHeader) {
    home();
    t.press("Profile_Open");
    ASSERT_TRUE(shown("Player_Profile_Menu"));
    t.frames(1);
    EXPECT_EQ(text("Player_Profile_Menu/U_Name"), "Guest123");
    EXPECT_EQ(text("Game_Played"), "3");
    EXPECT_EQ(text("Game_Won"), "1");
    t.press("Player_Profile_Menu/Edit");
    t.run(0.5);
    t.frames(1);
    EXPECT_FALSE(at("Send").get<eng::Button>()->interactable) << "disabled while empty";
    at("Edit_Popup/Edit").get<eng::InputField>()->set_text("  Ravi K ");
    t.frames(1);
    t.press("Send");
    auto eun = t.socket.sent_with("EUN");
    ASSERT_EQ(eun.size(), 1u);
    EXPECT_EQ(eun[0].dump(), R"({"en":"EUN","data":{"user_id":"u1","un":"  Ravi K "}})");
    t.socket.receive(Json{{"en", "EUN"}, {"name", "Ravi K"}});
    t.socket.receive(Json{{"en", "EUN"}}); // no name: unchanged
    t.frames(1);
    EXPECT_EQ(text("Profile_Name"), "Ravi K");
    EXPECT_EQ(text("Player_Profile_Menu/U_Name"), "Ravi K");
}

TEST_F(Profile, TheNameFieldKeepsTwentyWholeCharactersWhateverTheirWidth) {
    home();
    t.press("Profile_Open");
    t.press("Player_Profile_Menu/Edit");
    t.run(0.5);
    const std::string ascii19(19, 'a');
    struct Case {
        std::string typed, saved;
    } cases[] = {
        {ascii19 + "\xC3\xA9", ascii19 + "\xC3\xA9"},                 // 2 bytes at the limit: kept
        {ascii19 + "\xE2\x82\xAC", ascii19 + "\xE2\x82\xAC"},         // 3 bytes
        {ascii19 + "\xF0\x9F\x98\x80", ascii19 + "\xF0\x9F\x98\x80"}, // 4 bytes
        {ascii19 + "b\xC3\xA9", ascii19 + "b"},                       // past the limit: cut before it
        {ascii19 + "\xC3", ascii19 + "\xEF\xBF\xBD"},                 // a character cut short
        {"Ravi\xFF", "Ravi\xEF\xBF\xBD"},                             // a byte that is no text
    };
    eng::Object& edit = at("Edit_Popup/Edit");
    for (const auto& c : cases) {
        eng::Person::type(edit, *edit.get<eng::InputField>(), c.typed);
        t.frames(1);
        t.socket.sent.clear();
        t.press("Send");
        auto eun = t.socket.sent_with("EUN");
        ASSERT_EQ(eun.size(), 1u) << c.typed;
        EXPECT_EQ(eun[0]["data"]["un"], c.saved);
        t.socket.receive(Json{{"en", "EUN"}, {"name", c.saved}});
        t.frames(1);
        EXPECT_EQ(text("Profile_Name"), c.saved);
        // The editor stays open over the profile: the next name is typed into it.
    }
}

TEST_F(Profile, APickedPictureIsScaledTo512AndUploadedAndTheNewAddressShowsInTheHeader) {
    home();
    t.http->route_body(kUpload, R"({"img_path":"/uploads/abc.png"})");
    t.http->route_body("http://127.0.0.1:8001/uploads/abc.png", "PNG");
    t.press("Profile_Open");
    t.press("Change_Picture");
    ASSERT_EQ(t.gallery.picks.size(), 1u);
    EXPECT_EQ(t.gallery.picks[0], std::make_pair(std::string("Select an image"), std::string("image/*")));
    t.press("Change_Picture");
    EXPECT_EQ(t.gallery.picks.size(), 1u) << "busy: nothing";
    t.gallery.answer(picture_file(2048, 1024));
    ASSERT_TRUE(picture_loaded(t));
    ASSERT_EQ(t.http->posts.size(), 1u);
    const auto& [url, form] = t.http->posts[0];
    EXPECT_EQ(url, kUpload);
    ASSERT_EQ(form.size(), 2u);
    EXPECT_EQ(form[0].name, "user_id");
    EXPECT_EQ(form[0].value, "u1");
    EXPECT_EQ(form[1].name, "pp");
    EXPECT_EQ(form[1].filename, "profilepic.jpg");
    EXPECT_EQ(form[1].content_type, "image/jpeg");
    int w = 0, h = 0;
    ASSERT_TRUE(eng::PictureFile::png_size(form[1].value, w, h));
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 256);
    t.frames(3);
    EXPECT_EQ(config().ProfilePic, "/uploads/abc.png");
    EXPECT_EQ(Menu_UI::Inst->Profile_Picture->URL, "/uploads/abc.png");
    EXPECT_EQ(Menu_UI::Inst->img1->sprite, "avatar_frame") << "the frame stays a frame, not a square over the picture";

    // A drop while the profile is open is a pick too; a small picture keeps its size. Of two drops on their way,
    // the later one is uploaded.
    t.gallery.drop(picture_file(640, 480));
    t.gallery.drop(picture_file(300, 200));
    ASSERT_TRUE(picture_loaded(t));
    ASSERT_EQ(t.http->posts.size(), 2u);
    ASSERT_TRUE(eng::PictureFile::png_size(t.http->posts[1].second[1].value, w, h));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
}

// The picture is made ready on the picture thread: every frame of the change is as short as the frames around it,
// however long the change itself takes.
TEST_F(Profile, FramesGoOnWhileALargePictureIsDecodedScaledAndEncoded) {
    using Clock = std::chrono::steady_clock;
    home();
    t.http->route_body(kUpload, R"({"img_path":"/uploads/big.png"})");
    const std::string big = camera_picture(6000, 4000);
    t.press("Profile_Open");
    t.frames(30);
    const auto start = Clock::now();
    t.gallery.drop(big);
    Clock::duration longest = Clock::now() - start;
    int frames = 0;
    while (t.http->posts.empty() && Clock::now() - start < std::chrono::seconds(60)) {
        const auto before = Clock::now();
        t.frames(1);
        longest = std::max(longest, Clock::now() - before);
        ++frames;
    }
    const auto change = Clock::now() - start;
    ASSERT_EQ(t.http->posts.size(), 1u) << "no upload within a minute";
    int w = 0, h = 0;
    ASSERT_TRUE(eng::PictureFile::png_size(t.http->posts[0].second[1].value, w, h));
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 341);
    using ms = std::chrono::milliseconds;
    EXPECT_GT(frames, 10) << "the change ran inside a frame";
    EXPECT_LT(longest * 10, change) << "longest frame " << std::chrono::duration_cast<ms>(longest).count()
                                    << " ms of a change of " << std::chrono::duration_cast<ms>(change).count() << " ms";
}

TEST_F(Profile, AFailedUploadChangesNothingAndSaysSo) {
    home();
    t.press("Profile_Open");
    const std::string before = config().ProfilePic;
    const std::pair<const char*, long> answers[] = {{"", 0}, {R"({"error":"too big"})", 413}, {"<html>", 200}};
    for (const auto& [body, status] : answers) {
        t.http->route(kUpload, [body = std::string(body), status = status](const std::string&) {
            eng::HttpResponse r;
            r.status = status;
            r.body = body;
            if (status != 200)
                r.error = status ? "HTTP " + std::to_string(status) : "connection refused";
            return r;
        });
        const size_t posts = t.http->posts.size();
        t.press("Change_Picture");
        t.gallery.answer(picture_file(64, 64));
        ASSERT_TRUE(picture_loaded(t));
        ASSERT_EQ(t.http->posts.size(), posts + 1);
        t.frames(2);
        EXPECT_EQ(config().ProfilePic, before) << body;
        EXPECT_EQ(toast(), "The picture could not be changed.") << body;
    }
    // A cancelled pick: nothing at all.
    const size_t posts = t.http->posts.size();
    t.press("Change_Picture");
    t.gallery.answer(std::nullopt);
    t.frames(2);
    EXPECT_EQ(t.http->posts.size(), posts);
}

// What cannot be read as a picture says so on screen and is not uploaded; none of it holds a frame, a FIFO with no
// writer and an endless device included.
TEST_F(Profile, AFileThatIsNoReadablePictureGetsAToastAndNoUpload) {
    home();
    t.press("Profile_Open");
    const std::string dir = ::testing::TempDir();
    const std::string fifo = dir + "/picked_fifo.png";
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir + "/picked_huge.png";
    { std::ofstream(huge) << "\x89PNG"; }
    ASSERT_EQ(::truncate(huge.c_str(), eng::PictureFile::kMaxBytes + 1), 0);
    const std::string text = dir + "/not_a_picture.png";
    std::ofstream(text) << "P5 1 1 255\n";
    // Why each is refused is the file reader's and the decoder's to tell (their tests).
    const std::string files[] = {fifo, "/dev/zero", dir, dir + "/picked_missing.png", huge, text};
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        t.run(eng::Toast::kLong); // the last one's toast is gone
        ASSERT_EQ(toast(), "");
        t.press("Change_Picture");
        t.gallery.answer(path);
        ASSERT_TRUE(picture_loaded(t));
        EXPECT_EQ(toast(), OpenGlry::kUnreadable);
        EXPECT_TRUE(t.http->posts.empty());
    }
}
