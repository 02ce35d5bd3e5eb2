/*
 * Walks the tape once a frame with next_ as its cursor. Recorded events go out through the socket,
 * and what the game emits comes back through emitted into sent_, where it waits until the cursor
 * reaches an outbound entry to be compared with. An entry that cannot be handled yet holds back
 * those behind it, until it is overdue and is either counted as a difference or ends the replay.
 * Once the tape is used up or the replay is stopped, finish counts the leftovers and compares the
 * balance.
 */
#include "platform/tape/ReplaySession.h"

#include "platform/Person.h"
#include "platform/Secrets.h"
#include "platform/World.h"

namespace eng {
namespace {
// Escapes a key for a JSON pointer (RFC 6901), so that a '/' inside it is not taken for a step:
// "a/b~c" becomes "a~1b~0c".
std::string pointer_escape(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// Goes down both values together and returns the path of the first difference. "-" can mean equal
// because a path is either "" or begins with '/'. For {"a":[1,2]} and {"a":[1,3]} the result is
// "/a/1".
std::string diff_at(const Json& a, const Json& b, const std::string& at) {
    if (a.type() != b.type())
        return at;
    if (a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end())
                return at + "/" + pointer_escape(it.key());
            if (auto d = diff_at(*it, *other, at + "/" + pointer_escape(it.key())); d != "-")
                return d;
        }
        // The loop above finds members that b lacks or has with another value; this one finds
        // members that only b has.
        for (auto it = b.begin(); it != b.end(); ++it)
            if (!a.contains(it.key()))
                return at + "/" + pointer_escape(it.key());
        return "-";
    }
    if (a.is_array()) {
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (auto d = diff_at(a[i], b[i], at + "/" + std::to_string(i)); d != "-")
                return d;
        // Equal up to the shorter length, so the difference is the first index that only one side
        // has: [1,2] against [1,2,3] gives "/2".
        return a.size() == b.size() ? "-" : at + "/" + std::to_string(std::min(a.size(), b.size()));
    }
    return a == b ? "-" : at;
}

std::string value_at(const Json& v, const std::string& pointer) {
    try {
        // at() throws when this side lacks the key or index, which is the normal case for a member
        // that only the other side has.
        return json_text(v.at(Json::json_pointer(pointer)));
    } catch (const std::exception&) {
        return "nothing";
    }
}
} // namespace

// Members are built in the order the header declares them: tape_ has to come before http_, which
// keeps pointers into tape_.entries.
ReplaySession::ReplaySession(Tape tape, double speed, World& world, Print print)
    : tape_(std::move(tape)), speed_(speed), world_(world), print_(std::move(print)), socket_(*this),
      http_(world.queue(), tape_.entries) {
    for (const auto& e : tape_.entries)
        end_ = std::max(end_, e.t);
}

std::string ReplaySession::first_difference(const Json& recorded, const Json& sent) {
    return diff_at(recorded, sent, "");
}

void ReplaySession::emitted(const std::string& event, const Json& argument) {
    // TapeWriter::sent redacts its argument in the same way, so both sides are compared in the
    // same form.
    sent_.push_back(Json{{"out", event}, {"data", Secrets::redacted(argument)}});
}

void ReplaySession::advance() {
    ++next_;
}

void ReplaySession::report_difference(const TapeEntry& e, const Json& sent) {
    ++differences_;
    const Json recorded{{"out", e.name}, {"data", e.tree.contains("data") ? e.tree["data"] : Json()}};
    const std::string where = first_difference(recorded, sent);
    const std::string head = "replay: outbound " + std::to_string(outbound_) + " (line " + std::to_string(e.line) +
                             ") differs at " + (where.empty() ? "/" : where) + ": recorded " +
                             value_at(recorded, where) + ", sent " + value_at(sent, where);
    print_(head);
    // Both envelopes are printed whole only if this is the first difference of any kind, one that
    // was never sent included.
    if (differences_ == 1) {
        print_("replay:   recorded " + json_text(recorded));
        print_("replay:   sent     " + json_text(sent));
    }
}

void ReplaySession::tick() {
    if (finished_)
        return;
    // The frame just run has brought the game to this point of the recording.
    clock_ += kFrame;
    // The extra second lets the checks of single entries speak first: with a last entry at 20 s,
    // it is overdue past 30 s and the whole replay is stopped past 31 s.
    if (clock_ > end_ + kPatience + 1) {
        stop("the recording ends at " + std::to_string(end_) + " s and the game has not reached its end");
        return;
    }
    bool delivered = false;
    while (next_ < tape_.entries.size()) {
        const TapeEntry& e = tape_.entries[next_];
        switch (e.kind) {
        case TapeEntry::Kind::In:
            // With clock_ at 1.000 an event at 1.016 is due and one at 1.017 waits another frame.
            // Returning leaves next_ where it is, so nothing behind the event is handled early.
            if (!due(e))
                return;
            // A socket that the game has closed counts as not started too, so an event recorded
            // after that point also ends in the stop below.
            if (!socket_.started()) {
                if (overdue(e))
                    stop("the game never connected to receive \"" + e.name + "\"");
                return;
            }
            // Envelopes that the handler emits at once are added to sent_ during this call.
            socket_.deliver(e.name, e.data_text);
            delivered = true;
            advance();
            continue;
        case TapeEntry::Kind::Http:
            advance(); // answered when the game asks (ReplayHttp)
            continue;
        case TapeEntry::Kind::State:
            // The state was taken at its time: what the game does until then (a credit after a delay) is in it.
            if (!due(e))
                return;
            advance();
            continue;
        default:
            break;
        }
        // What follows depends on the events just delivered: let a frame handle them first.
        if (delivered)
            return;
        if (e.kind == TapeEntry::Kind::Out) {
            if (sent_.empty()) {
                // Waited for from its recorded time: envelopes that never come cost that wait once together.
                if (!overdue(e))
                    return;
                // A missing envelope is counted as well, so that the numbers in the reports keep
                // step with the outbound entries of the tape.
                ++outbound_;
                ++differences_;
                print_("replay: outbound " + std::to_string(outbound_) + " (line " + std::to_string(e.line) +
                       ") was never sent: " + json_text(e.tree));
                advance();
                continue;
            }
            // Matched by position alone, even ahead of its recorded time. There is no realigning:
            // with A, B recorded and X, A, B sent, A is compared with X, B with A, and the last B
            // is left over, which makes three differences.
            ++outbound_;
            Json sent = std::move(sent_.front());
            sent_.pop_front();
            const Json recorded{{"out", e.name}, {"data", e.tree.contains("data") ? e.tree["data"] : Json()}};
            if (recorded != sent)
                report_difference(e, sent);
            advance();
            continue;
        }
        // A recorded act of the person, done again once its object can be used.
        if (!due(e))
            return;
        std::string reason;
        // A failed act is tried again in each frame until it is overdue; then it is counted and
        // passed over, so that the rest of the tape still plays.
        if (!Person::redo(world_, e.tree, reason)) {
            if (!overdue(e))
                return;
            ++differences_;
            print_("replay: line " + std::to_string(e.line) + ": could not be done again: " + reason);
        }
        advance();
        // An act changes the scene: its effects come in a frame.
        return;
    }
    finish();
}

void ReplaySession::stop(const std::string& reason) {
    // The stop is itself a difference, so matched() cannot be true for a replay that was cut
    // short.
    ++differences_;
    print_("replay: stopped at line " + std::to_string(next_ < tape_.entries.size() ? tape_.entries[next_].line : 0) +
           ": " + reason);
    finish();
}

void ReplaySession::finish() {
    finished_ = true;
    // What is still queued has no outbound entry left to be compared with, or was not reached
    // before a stop.
    for (auto& extra : sent_) {
        ++differences_;
        print_("replay: sent but not recorded: " + json_text(extra));
    }
    sent_.clear();
    // The last state entry of the tape wins, and it is compared with the game's state at this
    // moment, not at the time the entry was passed.
    const TapeEntry* state = nullptr;
    for (auto& e : tape_.entries)
        if (e.kind == TapeEntry::Kind::State)
            state = &e;
    if (state && world_.state_provider) {
        const Json now = world_.state_provider();
        const Json& then = state->tree["state"];
        // A state without Chips counts as null, so two states that both lack it agree.
        const Json recorded = then.contains("Chips") ? then["Chips"] : Json();
        const Json replayed = now.contains("Chips") ? now["Chips"] : Json();
        print_("replay: final balance " + json_text(replayed) + " (recorded " + json_text(recorded) + ")");
        if (recorded != replayed)
            ++differences_;
    }
    // The number of differences also takes in acts not redone, a stop and the balance, so it can
    // be higher than the number of envelopes.
    print_("replay: " + std::to_string(outbound_) + " outbound envelopes, " +
           (differences_ == 0 ? std::string("all match") : std::to_string(differences_) + " differ"));
}

} // namespace eng
