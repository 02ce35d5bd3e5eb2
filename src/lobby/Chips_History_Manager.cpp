/*
 * Asks the server for the player's chip movements, keeps the answer and shows it as rows.
 * Open_Close sends the "CH" request and shows the screen without waiting; Answer later fills
 * Chips_History_List and calls Set_data, which hands the rows a copy with local dates. Closing
 * drops both rows and list, so each opening asks anew.
 */
#include "lobby/Chips_History_Manager.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/BusyOverlay.h"
#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/Inbound.h"
#include "core/Live.h"
#include "core/NumberText.h"
#include "core/SoundManager.h"
#include "lobby/Chips_History_Row.h"
#include "lobby/Menu_UI.h"
#include "net/SocketHandler.h"
#include "platform/Log.h"
#include "platform/RowList.h"
#include "platform/Widgets.h"

namespace {
constexpr eng::Color kCredit{0, 1, 0, 1};
constexpr eng::Color kDebit{1, 0, 0, 1};

// "YYYY-MM-DDTHH:MM:SS" with optional fraction, then "Z" or an offset "+HH:MM" / "+HHMM": seconds since the epoch.
std::optional<std::time_t> parse_stamp(const std::string& s) {
    int y, mo, d, h, mi, sec, n = 0;
    // The count of 6 does not include %n, so n is tested as well: 19 means that every field had
    // its full width and the seconds were reached. "2026-1-02T10:00:00" ends at 18 and is refused.
    if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &sec, &n) != 6 || n != 19)
        return std::nullopt;
    size_t at = 19;
    // The fraction is skipped, not rounded: 10:00:00.999 counts as 10:00:00.
    if (at < s.size() && s[at] == '.') {
        ++at;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9')
            ++at;
    }
    long offset = 0;
    const std::string zone = s.substr(at);
    if (zone == "Z") {
        offset = 0;
    } else {
        // m shows how far the scan got. "+05:3x" yields two numbers but stops at 4 instead of 5,
        // so it is refused. A stamp without a zone matches neither form and is refused too, since
        // its instant would be unknown.
        int oh, om, m = 0;
        if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') &&
            std::sscanf(zone.c_str() + 1, "%2d:%2d%n", &oh, &om, &m) == 2 && m == 5) {
        } else if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-') &&
                   std::sscanf(zone.c_str() + 1, "%2d%2d%n", &oh, &om, &m) == 2 && m == 4) {
        } else {
            return std::nullopt;
        }
        if (oh > 23 || om > 59)
            return std::nullopt;
        offset = (zone[0] == '-' ? -1 : 1) * (oh * 3600L + om * 60L);
    }
    // A second of 60 is let through for leap seconds; timegm carries it into the next minute.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 60)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = sec;
    // timegm reads the fields as UTC, so the offset is taken off afterwards: 10:00:00+05:30 has an
    // offset of 19800 seconds and gives 04:30:00 UTC.
    return timegm(&tm) - offset;
}
} // namespace

std::optional<std::string> Chips_History_Manager::local_date(const std::string& stamp) {
    const auto t = parse_stamp(stamp);
    if (!t)
        return std::nullopt;
    std::tm local{};
    if (!localtime_r(&*t, &local))
        return std::nullopt;
    char buf[64];
    const size_t n = std::strftime(buf, sizeof buf, "%x %X", &local);
    return std::string(buf, n);
}

void Chips_History_Manager::Open_Close(bool open) {
    SoundManager::Click();
    if (!open) {
        if (Screen)
            Screen->set_active(false);
        if (Parent_)
            eng::drop_rows(*Parent_);
        // Swapping with an empty temporary also gives the memory back, which clear() would not.
        std::vector<Chips_History_Data>().swap(Chips_History_List);
        return;
    }
    if (Menu_UI::Inst)
        BusyOverlay::Show(Menu_UI::Inst->Loader, "CH");
    auto& c = Live(Game_Config::Instance, "Game_Config");
    SocketHandler::Send(Envelope::make("CH", {{"user_id", c._id}}));
    if (Menu_UI::Inst)
        Menu_UI::Inst->Open_Close_Anim(Menu_UI::kMenuClosedX);
    if (Screen)
        Screen->set_active(true);
}

void Chips_History_Manager::Answer(const eng::JsonText& e) {
    auto& m = Live(Inst, "Chips_History_Manager");
    // An answer replaces the list, so a repeated one does not double the rows.
    m.Chips_History_List.clear();
    for (const auto& d : Inbound::array(e, "data"))
        m.Chips_History_List.push_back({Inbound::text(d, "createdOn"), Inbound::text(d, "msg"),
                                        Inbound::text(d, "chips"), Inbound::text(d, "type")});
    m.Set_data();
}

void Chips_History_Manager::Set_data() {
    // Without a parent the records stay in the list, but nothing is drawn.
    if (!Parent_)
        return;
    // The rows' own copy, dates in local time: a row is filled again each time it scrolls into view.
    std::vector<Chips_History_Data> shown = Chips_History_List;
    shown.resize(std::min(shown.size(), eng::kMaxRows));
    const char* zone = tzname[0];
    for (auto& d : shown) {
        if (const auto local = local_date(d.Date)) {
            eng::Log::write(*local);
            eng::Log::write(std::string("Time--") + zone);
            d.Date = *local;
        } else {
            eng::Log::write("chips history: \"" + d.Date + "\" is not a date; shown as it came");
        }
    }
    const std::size_t count = Chips_History_List.size();
    // The callback owns the converted copy, so filling a row later does not depend on
    // Chips_History_List, which closing the screen empties.
    eng::rebuild_rows(*Parent_, Row, "Chips_History_Row", count, kRowPitch,
                      [shown = std::move(shown)](eng::Object& row, size_t k) {
                          auto* r = row.get<Chips_History_Row>();
                          if (!r)
                              return;
                          const auto& d = shown[k];
                          // Just these two spellings count as credit; any other type, an empty one
                          // included, is coloured as a debit.
                          const bool credit = d.Type == "Credit" || d.Type == "credit";
                          if (r->Date)
                              r->Date->text = d.Date;
                          if (r->Chips) {
                              r->Chips->text = NumberText::grouped_text(d.Chips);
                              r->Chips->color = credit ? kCredit : kDebit;
                          }
                          if (r->Type) {
                              r->Type->text = d.Type;
                              r->Type->color = credit ? kCredit : kDebit;
                          }
                          if (r->Action)
                              r->Action->text = d.Action;
                      });
}
