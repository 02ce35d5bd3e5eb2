/*
 * Drives an IMGLoader through downloads answered from canned routes and checks the addresses asked
 * for, the mark that stands in for a picture, a widget destroyed while its download is under way,
 * and the OwnSeatRule hook. The fixture builds the widget under an object called Holder and keeps
 * a raw pointer to it, so a test that destroys Holder must not use loader afterwards. Tests step
 * frames after a load before they look at the widget.
 */
#include "lobby/IMGLoader.h"

#include <gtest/gtest.h>

#include "platform/Widgets.h"
#include "support/TestWorld.h"

namespace {
struct Picture : ::testing::Test {
    TestWorld t{false};
    IMGLoader* loader = nullptr;
    void SetUp() override {
        eng::Object& o =
            t.world->instantiate([this](eng::Object& root) { loader = &IMGLoader::Build(root, "Pic", 0, 0, 80); },
                                 t.world->scene_root(), "Holder");
        (void)o;
        // The three letters are enough to count as a picture here, as HasPicture shows after this
        // route is loaded; the <html> body below is the one that does not decode.
        t.http->route_body("http://127.0.0.1:8001/avatars/1.png", "PNG");
        t.http->route_body("https://cdn.example/a.png", "PNG");
        t.http->route_body("http://127.0.0.1:8001/broken.png", "<html>");
    }
};
} // namespace

TEST_F(Picture, ServerPathsAreCompletedAndEveryLoadDownloadsAgain) {
    loader->LoadIMG("/avatars/1.png");
    loader->LoadIMG("/avatars/1.png");
    loader->LoadIMG("https://cdn.example/a.png");
    EXPECT_EQ(loader->URL, "https://cdn.example/a.png") << "kept before completion";
    ASSERT_EQ(t.http->requests.size(), 3u);
    EXPECT_EQ(t.http->requests[0], "http://127.0.0.1:8001/avatars/1.png");
    EXPECT_EQ(t.http->requests[1], t.http->requests[0]);
    EXPECT_EQ(t.http->requests[2], "https://cdn.example/a.png");
}

TEST_F(Picture, TheMarkShowsExactlyWhileThereIsNoPicture) {
    t.frames(1);
    EXPECT_TRUE(loader->Loader->active());
    loader->LoadIMG("/broken.png");
    t.frames(2);
    EXPECT_FALSE(loader->HasPicture()) << "an undecodable answer leaves the widget as it was";
    EXPECT_TRUE(loader->Loader->active());
    loader->LoadIMG("/avatars/1.png");
    t.frames(2);
    EXPECT_TRUE(loader->HasPicture());
    EXPECT_FALSE(loader->Loader->active());
    loader->Clear();
    t.frames(1);
    EXPECT_TRUE(loader->Loader->active());
}

TEST_F(Picture, ACompletionAfterTheWidgetWentIsIgnored) {
    loader->LoadIMG("/avatars/1.png");
    t.find("Holder")->destroy();
    t.frames(3); // the completion runs after the destroy: it must not touch the freed widget
    SUCCEED();
}

TEST_F(Picture, TheOwnSeatRuleRunsWhenADownloadStartsOnSeatZero) {
    int calls = 0;
    // The rule is static, so it would outlive this test while its lambda refers to the local
    // counter; that is why the last line sets it back to null.
    IMGLoader::OwnSeatRule = [&](eng::Object& seat) {
        EXPECT_EQ(seat.name, "0");
        ++calls;
    };
    IMGLoader* seat = nullptr;
    t.world->instantiate([&](eng::Object& root) { seat = &root.add<IMGLoader>(); }, t.world->scene_root(), "0");
    loader->LoadIMG("/avatars/1.png");
    EXPECT_EQ(calls, 0);
    seat->LoadIMG("/avatars/1.png");
    EXPECT_EQ(calls, 1) << "at the start, not at the end";
    IMGLoader::OwnSeatRule = nullptr;
}
