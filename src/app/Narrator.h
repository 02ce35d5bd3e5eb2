#pragma once
#include <functional>
#include <optional>
#include <string>

#include "core/Ledger.h"

// Tells a game in plain lines, one per fact, for a person without a window: the deal's countdown, the bid card,
// each card dealt and to which side, each bet at the table, each seat's result as what the deal did to its
// balance, and the player's own balance, and at the end the session's net result.
// It reads the table's ledger and the global state once a frame; it changes nothing.
class Narrator {
public:
    using Output = std::function<void(const std::string& line)>;

    explicit Narrator(Output out) : out_(std::move(out)) {}

    // Once a frame: the facts the ledger took since the last frame, then the own balance when it has changed.
    void tick();
    // The last line: the deals played and the session's net result.
    void finish();

    // "10 of hearts" for "10h"; the code itself when its suit letter is unknown.
    static std::string card_name(const std::string& code);
    // 12345 as "12,345".
    static std::string chips(long long amount);

private:
    void tell(const Ledger::Fact& fact);
    std::string seat(int slot, bool own, const std::string& name) const;

    Output out_;
    std::optional<Ledger::Chips> last_chips_;
    std::uint64_t told_ = 0; // the last fact told
    long long session_net_ = 0;
    int deals_ = 0;
};
