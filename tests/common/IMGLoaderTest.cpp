/*
 * Checks how a picture widget loads, replaces and loses its picture, against an HTTP double that
 * records requests and answers from prepared routes. LoadIMG sends its request at once, while the
 * answer arrives in later frames, so a test runs some frames before it looks at the picture or the
 * mark. What a test does between the call and those frames therefore happens during the download.
 */
#include "common/IMGLoader.h"

#include <functional>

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
        t.http->route_body("http://127.0.0.1:8001/avatars/1.png", "PNG");
        t.http->route_body("https://cdn.example/a.png", "PNG");
        // This address answers, but with a body that is no picture, so it stands for a download
        // that completes and yields nothing to show.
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
    EXPECT_FALSE(loader->has_picture()) << "an undecodable answer leaves the widget as it was";
    EXPECT_TRUE(loader->Loader->active());
    loader->LoadIMG("/avatars/1.png");
    t.frames(2);
    EXPECT_TRUE(loader->has_picture());
    EXPECT_FALSE(loader->Loader->active());
    loader->Clear();
    t.frames(1);
    EXPECT_TRUE(loader->Loader->active());
}

TEST_F(Picture, OnlyTheLatestAddressIsShown) {
    // The sprite carries the completed address, which tells the cases below whose download ended
    // up on show.
    const std::string first = "http://127.0.0.1:8001/avatars/1.png";
    const std::string second = "https://cdn.example/a.png";
    struct {
        const char* name;
        std::function<void(IMGLoader&)> after_first; // what happens while the first download runs
        std::string shown;                           // sprite at the end; "" for the mark
    } cases[] = {
        {"another address", [](IMGLoader& l) { l.LoadIMG("https://cdn.example/a.png"); }, second},
        {"cleared", [](IMGLoader& l) { l.Clear(); }, ""},
        {"an address that fails", [](IMGLoader& l) { l.LoadIMG("/broken.png"); }, ""},
        {"nothing", [](IMGLoader&) {}, first},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one loader. Without this, a case that expects the mark could begin with
        // the picture left by the one before.
        loader->Clear();
        loader->LoadIMG("/avatars/1.png");
        // No frame has run since the first request, so its answer is still to come and could
        // overwrite the newer state. When the second address fails, the first picture must not
        // fill in for it.
        c.after_first(*loader);
        t.frames(3);
        EXPECT_EQ(loader->PP->sprite, c.shown);
        EXPECT_EQ(loader->has_picture(), !c.shown.empty());
        EXPECT_EQ(loader->Loader->active(), c.shown.empty());
    }
}

TEST_F(Picture, ABuiltInPictureHidesTheMarkAndAFailedDownloadShowsIt) {
    loader->PP->sprite = "invite";
    t.frames(2);
    EXPECT_FALSE(loader->Loader->active()) << "the invitation picture is a picture";
    loader->LoadIMG("/avatars/1.png");
    t.frames(2);
    ASSERT_TRUE(loader->has_picture());
    // A picture is on show at this point, and it must not stay up for an address it does not
    // belong to.
    loader->LoadIMG("/broken.png");
    t.frames(2);
    EXPECT_FALSE(loader->has_picture()) << "the picture asked for is not there";
    EXPECT_TRUE(loader->Loader->active());
}

TEST_F(Picture, ACompletionAfterTheWidgetWentIsIgnored) {
    loader->LoadIMG("/avatars/1.png");
    // The holder takes the widget with it, so loader must not be used from here on.
    t.find("Holder")->destroy();
    t.frames(3); // the completion runs after the destroy: it must not touch the freed widget
    SUCCEED();
}

TEST_F(Picture, TheOwnSeatRuleRunsWhenADownloadStartsOnSeatZero) {
    int calls = 0;
    IMGLoader::OwnSeatRule = [&](eng::Object& seat) {
        EXPECT_EQ(seat.name, "0");
        ++calls;
    };
    IMGLoader* seat = nullptr;
    // The object's name "0" is what brings the rule in: the loader under "Holder" makes the same
    // call below and leaves the count at 0.
    t.world->instantiate([&](eng::Object& root) { seat = &root.add<IMGLoader>(); }, t.world->scene_root(), "0");
    loader->LoadIMG("/avatars/1.png");
    EXPECT_EQ(calls, 0);
    seat->LoadIMG("/avatars/1.png");
    EXPECT_EQ(calls, 1) << "at the start, not at the end";
    // The rule is static and its lambda refers to the local calls, so left in place it would
    // outlive this test and write to a variable that is gone.
    IMGLoader::OwnSeatRule = nullptr;
}
