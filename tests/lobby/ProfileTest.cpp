#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include "lobby/HomeFixture.h"
#include "lobby/IMGLoader.h"
#include "lobby/Menu_UI.h"
#include "platform/Person.h"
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
        t.press("Player_Profile_Menu/Edit");
        t.run(0.5);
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

    // A drop while the profile is open is a pick too; a small picture keeps its size.
    t.gallery.drop(picture_file(300, 200));
    ASSERT_EQ(t.http->posts.size(), 2u);
    ASSERT_TRUE(eng::PictureFile::png_size(t.http->posts[1].second[1].value, w, h));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
}

TEST_F(Profile, AFailedUploadChangesNothingAndSaysSo) {
    home();
    t.press("Profile_Open");
    const std::string before = config().ProfilePic;
    const std::pair<const char*, long> answers[] = {{"", 0}, {R"({"error":"too big"})", 413}, {"<html>", 200}};
    for (const auto& [body, status] : answers) {
        t.http->route(kUpload, [body = std::string(body), status](const std::string&) {
            eng::HttpResponse r;
            r.status = status;
            r.body = body;
            if (status != 200)
                r.error = status ? "HTTP " + std::to_string(status) : "connection refused";
            return r;
        });
        t.press("Change_Picture");
        t.gallery.answer(picture_file(64, 64));
        t.frames(2);
        EXPECT_EQ(config().ProfilePic, before) << body;
        EXPECT_EQ(toast(), "The picture could not be changed.") << body;
    }
    // A cancelled pick or a file that is no picture: nothing at all.
    const size_t posts = t.http->posts.size();
    t.press("Change_Picture");
    t.gallery.answer(std::nullopt);
    const std::string bad = ::testing::TempDir() + "/not_a_picture.png";
    std::ofstream(bad) << "P5 1 1 255\n";
    t.press("Change_Picture");
    t.gallery.answer(bad);
    EXPECT_EQ(t.http->posts.size(), posts);
}
