/*
 * Runs the home screen: it copies the player's state from Game_Config into the widgets and turns
 * button presses, told apart by string keys, into screen changes or server requests. Opening fills
 * the table list and sends "NC"; after that, update refreshes the texts and switches each frame,
 * so code that changes the state need not tell this class. Requests leave through SocketHandler
 * and their answers are handled elsewhere. The friends' ranking takes two steps, a Graph query and
 * then an "LB" carrying the ids it returned. Widgets are mostly optional pointers, tested before
 * use.
 */
#include "lobby/Menu_UI.h"

#include <algorithm>

#include "common/IMGLoader.h"
#include "common/PopupScale.h"
#include "core/AudioSettings.h"
#include "core/BusyOverlay.h"
#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "core/NumberText.h"
#include "core/SoundManager.h"
#include "lobby/Interstitial.h"
#include "lobby/Leaderboard_manager.h"
#include "lobby/Player_Profile_Menu.h"
#include "lobby/PrimaryAdsController.h"
#include "lobby/SecondaryAdsController.h"
#include "lobby/Select_Table_Pre.h"
#include "lobby/StorePage.h"
#include "net/CheckLoginType.h"
#include "net/SocketEventReceiver.h"
#include "net/SocketHandler.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/RowList.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/Toast.h"
#include "platform/Widgets.h"
#include "platform/World.h"

using eng::Log;

namespace {
// Reached through the world on each call, so no pointer to the service is kept between scenes.
eng::Settings& settings() {
    return *eng::world().services().settings;
}
} // namespace

void Menu_UI::start() {
    if (!Game_Config::Instance) {
        Log::write("home: no global state; the home screen stays empty");
        return;
    }
    auto& c = *Game_Config::Instance;
    if (Profile_Picture)
        Profile_Picture->LoadIMG(c.ProfilePic);
    Build_Table_List();
    if (SocketHandler::Instance)
        SocketHandler::Instance->SendData(Envelope::make("NC", {{"user_id", c._id}}));
    is_open = false;
    // After_Game is used up here: the win/loss summary shows on the first home screen after a game
    // and not again when the scene is next loaded.
    if (c.After_Game) {
        if (Win_Loss)
            Win_Loss->set_active(true);
        c.After_Game = false;
    }
    // Read once per opening, with a missing receiver counting as 0. The badge hides at 0, and its
    // number goes into the text of its first child, so that child must stay first.
    const int count = SocketEventReceiver::Inst ? SocketEventReceiver::Inst->Notification_Counter : 0;
    if (Notification_Counter) {
        Notification_Counter->set_active(count > 0);
        if (count > 0 && !Notification_Counter->children().empty())
            if (auto* t = Notification_Counter->children().front()->get<eng::Text>())
                t->text = std::to_string(count);
    }
}

void Menu_UI::Build_Table_List() {
    if (!Select_Table_Parent || !Game_Config::Instance)
        return;
    // The row callback goes on running as the list scrolls, after this method has returned, so it
    // owns a copy of the tables. A later change to Tables_ therefore shows only after another call
    // of this method.
    auto tables = Game_Config::Instance->Tables_;
    tables.resize(std::min(tables.size(), eng::kMaxRows));
    const std::size_t count = Game_Config::Instance->Tables_.size();
    eng::rebuild_rows(*Select_Table_Parent, Select_Table_Row, "Select_Table_Pre", count, kRowPitch,
                      [this, tables = std::move(tables)](eng::Object& row, size_t k) {
                          auto* pre = row.get<Select_Table_Pre>();
                          if (!pre)
                              return;
                          const auto& t = tables[k];
                          // Numbered from 1 for the player: index 0 with the name "Silver" reads
                          // "1. Silver".
                          if (pre->Name)
                              pre->Name->text = std::to_string(k + 1) + ". " + t.Name;
                          if (pre->Boot_Value)
                              pre->Boot_Value->text = NumberText::grouped_text(t.Boot_Value);
                          // A row shows one table after another as the list scrolls: its button joins the latest.
                          if (pre->Select_Btn) {
                              // Without the clear, a row that had shown the first table and now
                              // shows the tenth would send a join for both on one press. The id is
                              // captured by value because the row outlives this call.
                              pre->Select_Btn->on_click.clear();
                              pre->Select_Btn->add_listener([this, id = t.ID] { On_Clk_Tables(id); });
                          }
                      });
}

// Polls instead of waiting for events, so new chips or a new name appear on the next frame
// wherever they were changed. Without Game_Config the texts keep their last content, but the
// switches, the back key and the advertisement button still work.
void Menu_UI::update() {
    if (Game_Config::Instance) {
        auto& c = *Game_Config::Instance;
        const std::string chips = NumberText::grouped(c.Chips);
        if (Chips_Select_Table)
            Chips_Select_Table->text = chips;
        if (Profile_Chips)
            Profile_Chips->text = chips;
        if (Settng_UID)
            Settng_UID->text = "User ID : " + c.UserID;
        if (Profile_Name)
            Profile_Name->text = c.userName;
    }
    if (Vibration_Off)
        Vibration_Off->set_active(!AudioSettings::is_on(AudioSwitch::Vibration));
    if (Sound_Off)
        Sound_Off->set_active(!AudioSettings::is_on(AudioSwitch::Sound));
    // The picture names what a press will do, not the present state: signed in shows the log-out
    // sprite.
    if (FB_Btn)
        FB_Btn->sprite = signed_in_with_facebook() ? Logout_FB : Login_FB;
    // Back works as a toggle: the first press opens the exit popup and the next one closes it.
    if (eng::world().back_pressed())
        toggle_alert(!is_open);
    if (Ad_Btn)
        Ad_Btn->interactable = rewarded_ad_available();
}

// The one place that changes is_open after start, which keeps the flag in step with the popup. The
// flag changes even when there is no Alert to scale.
void Menu_UI::toggle_alert(bool open) {
    if (Alert)
        scale_popup(*Alert, open ? 1.0f : 0.0f);
    is_open = open;
}

bool Menu_UI::rewarded_ad_available() {
    auto* p = PrimaryAdsController::instance;
    auto* s = SecondaryAdsController::instance;
    return (p && (p->RewardedVideoLoaded() || p->rewardedInterstitialAd)) || (s && s->rewardedLoaded());
}

void Menu_UI::show_rewarded_ad() {
    auto* p = PrimaryAdsController::instance;
    if (p && p->rewardedInterstitialAd) {
        p->ShowRewardedInterstitialAd();
        return;
    }
    if (p && p->RewardedVideoLoaded()) {
        p->ShowRewardBasedVideo();
        return;
    }
    if (auto* s = SecondaryAdsController::instance) {
        s->ShowRewardedPlacement();
        return;
    }
    Log::write("rewarded ad: no advertising controller");
}

// Each call makes a fresh draw, so the value decides which draw wins and not how likely a win is:
// with a draw of 1, "Tables" passes and "Play_Now", which gives 2, does not. The value must lie in
// 0 to 3, or it never matches. A match still leaves the rest to Interstitial::show_by_rule.
void Menu_UI::interstitial_chance(int value) {
    if (eng::world().random().range(0, 4) == value)
        Interstitial::show_by_rule();
}

// An unknown key plays the click and does nothing else. The keys are shared with the code that
// builds the buttons, so both sides must change together.
void Menu_UI::Main_Options(const std::string& key) {
    SoundManager::Click();
    if (key == "Play_Now") {
        interstitial_chance(2);
        // Raised before the request goes out, so the screen is covered while the answer is on its
        // way. This method does not lower it again.
        BusyOverlay::Show(Loader, "JT");
        auto& c = Live(Game_Config::Instance, "Game_Config");
        // This "JT" names no table; the one from On_Clk_Tables has another "tt" and carries the
        // "tbl_id" of the chosen row.
        SocketHandler::Send(Envelope::make("JT", {{"user_id", c._id}, {"tt", "DJ"}, {"is_private", 0}}));
    } else if (key == "Tables") {
        interstitial_chance(1);
        if (Select_Table_Screen)
            Select_Table_Screen->set_active(true);
    } else if (key == "Private_Table") {
        interstitial_chance(1);
        if (Private_Table_Screen)
            Private_Table_Screen->set_active(true);
    } else if (key == "Lumo Varki") {
        StorePage::Open(settings().get_string(StorePage::kCompanionKey, StorePage::kCompanionDefault));
    } else if (key == "Ad") {
        show_rewarded_ad();
    }
}

void Menu_UI::OnClkPause_Options(const std::string& key) {
    SoundManager::Click();
    auto& s = settings();
    if (key == "V") {
        AudioSettings::flip(AudioSwitch::Vibration);
    } else if (key == "S") {
        AudioSettings::flip(AudioSwitch::Sound);
    } else if (key == "Login_Logout") {
        // Three outcomes: a signed-in player is signed out and sent to the Loading scene; one who
        // is not, but has Facebook_Logged at 1, starts a sign-in; for anyone else the press does
        // nothing beyond the click.
        if (signed_in_with_facebook()) {
            BusyOverlay::Show(Loader, "sign-in"); // until the scene goes
            // Signing out forgets the kept token too.
            if (CheckLoginType::sign_out_facebook)
                CheckLoginType::sign_out_facebook();
            // Removed and saved before the scene changes, so that the remembered login is already
            // gone from the settings when Loading starts.
            s.remove("isLoginWithSaved");
            s.save();
            Game_Config::LoadNextScene("Loading");
        } else if (s.get_int("Facebook_Logged", 0) == 1) {
            facebook_sign_in();
        }
    } else if (key == "Privacy_Policy") {
        StorePage::OpenAddress(s.get_string(StorePage::kPrivacyKey));
    }
}

void Menu_UI::On_Clk_Tables(const std::string& table_id) {
    SoundManager::Click();
    auto& c = Live(Game_Config::Instance, "Game_Config");
    SocketHandler::Send(
        Envelope::make("JT", {{"user_id", c._id}, {"tt", "TJ"}, {"is_private", 0}, {"tbl_id", table_id}}));
}

void Menu_UI::Open_Close_Anim(float x) {
    SoundManager::Click();
    if (!Menu_Setting)
        return;
    // The current y and z are fed back in as targets, so the menu slides sideways only. Callers
    // pass kMenuOpenX or kMenuClosedX.
    const eng::Vec3 at = Menu_Setting->position;
    eng::world().tweens().to(*Menu_Setting, eng::TweenKind::Move, {x, at.y, at.z}, 0.5f, eng::Ease::InOutExpo);
}

void Menu_UI::On_Close(eng::Object& widget) {
    SoundManager::Click();
    widget.set_active(false);
}

void Menu_UI::On_IAp() {
    SoundManager::Click();
    if (IAP)
        IAP->set_active(true);
}

void Menu_UI::Alert_Pop_Op(bool quit) {
    SoundManager::Click();
    if (quit) {
        eng::world().services().app->quit();
        return;
    }
    // Goes through toggle_alert and does not hide the popup directly; otherwise is_open would stay
    // true and the next back press would close a popup that is already gone.
    toggle_alert(false);
}

void Menu_UI::On_Clk_Winloss_Close() {
    SoundManager::Click();
    if (Win_Loss)
        Win_Loss->set_active(false);
}

// Opening is left to the manager, which also resets the tabs. Closing is done here, and drops the
// rows as well as hiding the screen, so the next opening does not begin with the old ranking.
void Menu_UI::For_Leader_Board(const std::string& s) {
    SoundManager::Click();
    if (s == "Open")
        Live(Leaderboard_manager::Inst, "Leaderboard_manager").Open();
    else if (s == "Close" && Leaderboard_Screen) {
        Leaderboard_Screen->set_active(false);
        if (Leader_board_Parent)
            eng::drop_rows(*Leader_board_Parent);
    }
}

void Menu_UI::On_Clk_Profile(const std::string& s) {
    SoundManager::Click();
    if (!Profile_)
        return;
    if (s == "Open") {
        Profile_->set_active(true);
        // The panel takes its picture from the address held by the header's loader, so the two
        // show the same one at each opening.
        if (Player_Profile_Menu::Inst && Player_Profile_Menu::Inst->PP && Profile_Picture)
            Player_Profile_Menu::Inst->PP->LoadIMG(Profile_Picture->URL);
    } else if (s == "Close") {
        Profile_->set_active(false);
    }
}

void Menu_UI::GetFriends1(int time_counter) {
    auto* fb = eng::world().services().facebook;
    if (!fb) {
        // A missing service is turned into an ordinary failed result, so this case also lowers the
        // overlay, tells the player and shows the log-in invitation.
        Get_Fb_Frinds_IDs1(eng::FacebookResult{"no Facebook service in this build", false, {}, nullptr}, time_counter);
        return;
    }
    // The answer can come after this object has gone, so the callback captures the period alone
    // and looks up the current Menu_UI when it runs.
    fb->api_get("/me/friends", [time_counter](const eng::FacebookResult& r) {
        if (Inst)
            Inst->Get_Fb_Frinds_IDs1(r, time_counter);
        else
            Log::write("friends answer after the home screen has gone; ignored");
    });
}

void Menu_UI::Get_Fb_Frinds_IDs1(const eng::FacebookResult& result, int time_counter) {
    Log::write("friendsList =====>>> " + result.raw);
    const eng::Json& d = result.dict;
    // Tested from left to right: the key is looked for only in an object, and read only when it is
    // there.
    if (!d.is_object() || !d.contains("data") || !d["data"].is_array()) {
        // Nothing will answer: the overlay goes, and the player is told.
        Log::write("friends query failed" + (result.error.empty() ? std::string() : ": " + result.error));
        BusyOverlay::Hide(Loader);
        eng::Toast::show("Your Facebook friends could not be loaded.");
        // The friends' scope asks for a fresh Facebook log-in; the all-players tab still works.
        if (Leaderboard_manager::Inst)
            Leaderboard_manager::Inst->not_signed_in();
        return;
    }
    // An empty friend list is not a failure: "data": [] gives an empty array and the request is
    // still sent.
    eng::Json ids = eng::Json::array();
    const auto& list = d["data"];
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& f = list[i];
        // An entry without an id adds an empty string, so the ids keep the length and order of the
        // answer's list.
        const std::string id = f.is_object() && f.contains("id") ? Inbound::text_of(f["id"]) : std::string();
        ids.push_back(id);
        Log::write(std::to_string(i) + "/" + std::to_string(list.size()) + " " + id);
    }
    Log::write("facebookFriends   json  ==>>  " + eng::json_text(ids));
    auto& c = Live(Game_Config::Instance, "Game_Config");
    // The period goes through unchanged as "ltime". Unlike the failure path, this one leaves the
    // overlay up, because the ranking is still to come; it arrives in Leaderboard_manager::Answer.
    SocketHandler::Send(Envelope::make(
        "LB",
        {{"user_id", c._id}, {"ip", "0.0.0.0"}, {"ltime", time_counter}, {"ltype", 3}, {"tIds", std::move(ids)}}));
}
