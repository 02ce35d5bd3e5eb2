#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/Json.h"
#include "platform/JsonText.h"

// Tells a game in plain lines, one per event, for a person without a window: the deal's countdown, the bid card,
// each card dealt and to which side, each bet at the table, the result per seat (the own seat's as what the deal
// did to its balance) and the player's own balance, and at the end the session's net result.
// It reads the server's messages as they arrive and the global state; it changes nothing.
class Narrator {
public:
    using Output = std::function<void(const std::string& line)>;

    // Listens to every inbound message from now on.
    explicit Narrator(Output out);
    ~Narrator();
    Narrator(const Narrator&) = delete;
    Narrator& operator=(const Narrator&) = delete;

    // One message ({"en": CODE, "data": {...}}); a message it cannot read is logged and skipped.
    void tell(const eng::JsonText& message);
    // Once a frame: the own balance when it has changed.
    void tick();
    // The last line: the deals played and the session's net result.
    void finish();

    // "10 of hearts" for "10h"; the code itself when its suit letter is unknown.
    static std::string card_name(const std::string& code);
    // 12345 as "12,345".
    static std::string chips(long long amount);

private:
    void tell_unchecked(const eng::JsonText& message);
    std::string seat(int slot) const;
    bool own(int slot) const;

    Output out_;
    std::optional<int> last_chips_;
    long long own_stakes_ = 0; // the own bets of the running deal
    long long session_net_ = 0;
    int deals_ = 0;
};
