/*
 * Records a session to a file or plays one back by swapping the entries in Services before the
 * game uses them. open chooses the mode: recording wraps the real socket and HTTP, replay puts its
 * own in their place along with the settings, credentials and app, and with neither option nothing
 * is swapped. Recording is tested first and returns, so writer_ and replay_ are never both set.
 * Afterwards services points at members of this object, which must therefore outlive its use. The
 * frame loop then calls tick and takes its step and pace from here.
 */
#include "app/SessionTape.h"

#include <random>

#include "app/CommandLine.h"
#include "platform/Log.h"
#include "platform/Person.h"
#include "platform/Services.h"
#include "platform/World.h"
#include "platform/tape/RecordingHttp.h"
#include "platform/tape/RecordingSocket.h"
#include "platform/tape/ReplayApp.h"
#include "platform/tape/ReplaySession.h"
#include "platform/tape/TapeWriter.h"

SessionTape::SessionTape() = default;
SessionTape::~SessionTape() {
    // The observer holds a bare pointer to the writer. This body runs before the members are
    // destroyed, so the observer is gone before the writer is.
    eng::Person::set_observer({});
}

bool SessionTape::open(const CommandLine& cl, eng::Services& services, eng::World& world, eng::SettingsStore& settings,
                       Print print, std::string& error) {
    world_ = &world;
    if (!cl.record.empty()) {
        // The seed goes into the recording, so that a replay draws the same numbers.
        const std::uint64_t seed = cl.seed ? *cl.seed : std::random_device{}();
        world.random().seed(seed);
        eng::Json header{{"app", services.app->version()},
                         {"seed", seed},
                         {"time_scale", cl.time_scale},
                         {"server", services.server_base},
                         {"device_id", services.app->device_unique_id()},
                         {"settings", settings.to_json()}};
        writer_ = std::make_unique<eng::TapeWriter>();
        if (!writer_->open(cl.record, std::move(header))) {
            error = "cannot write the recording " + cl.record;
            return false;
        }
        // The wrappers refer to the original socket and HTTP, which must stay alive as long as the
        // recording.
        recording_socket_ = std::make_unique<eng::RecordingSocket>(*services.socket, *writer_);
        recording_http_ = std::make_unique<eng::RecordingHttp>(*services.http, *writer_);
        services.socket = recording_socket_.get();
        services.http = recording_http_.get();
        eng::Person::set_observer([w = writer_.get()](const eng::Json& act) { w->acted(act); });
        return true;
    }
    if (cl.replay.empty())
        return true;
    eng::Tape tape;
    std::vector<std::string> problems;
    const bool usable = eng::Tape::read(cl.replay, tape, problems);
    // Problems are printed even when the recording is still usable.
    for (auto& p : problems)
        print("replay: " + p);
    if (!usable) {
        error = "cannot play back " + cl.replay;
        return false;
    }
    const eng::Json& h = tape.header;
    // A missing or non-string field reads as empty. This lambda and h refer into tape, so every
    // header value must be read before tape is moved into the ReplaySession.
    auto text = [&](const char* name) {
        const auto it = h.find(name);
        return it != h.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (const auto seed = h.find("seed"); seed != h.end() && seed->is_number_unsigned())
        world.random().seed(seed->get<std::uint64_t>());
    if (const auto scale = h.find("time_scale"); scale != h.end()) {
        const double x = scale->is_number() ? scale->get<double>() : 0;
        // A value that is not a number becomes 0 and is refused, as 150 would be. The negated test
        // also refuses NaN, which fails both comparisons. A header without the field leaves the
        // world's scale alone.
        if (!(x >= CommandLine::kMinTimeScale && x <= CommandLine::kMaxTimeScale)) {
            error = "the recording's time_scale " + scale->dump() + " is outside " + CommandLine::time_scale_range();
            return false;
        }
        world.time_scale = static_cast<float>(x);
    }
    if (!text("server").empty())
        services.server_base = text("server");
    // The recording's settings, in memory: a replay leaves the player's profile as it was.
    replay_settings_.assign(h.contains("settings") ? h["settings"] : eng::Json());
    services.settings = &replay_settings_;
    // Nor does it read or write the player's kept credentials.
    services.credentials = &replay_credentials_;
    replay_app_ = std::make_unique<eng::ReplayApp>(*services.app, text("device_id"));
    services.app = replay_app_.get();
    replay_ = std::make_unique<eng::ReplaySession>(std::move(tape), cl.replay_speed, world, std::move(print));
    services.socket = &replay_->socket();
    services.http = &replay_->http();
    eng::Log::write("replay: playing back " + cl.replay);
    return true;
}

void SessionTape::tick() {
    if (writer_)
        writer_->flush();
    if (replay_)
        replay_->tick();
}

double SessionTape::frame_step(double real_dt) const {
    // A replay ignores the measured time, so its steps do not depend on how fast this machine
    // draws frames.
    return replay_ ? eng::ReplaySession::frame_step() : real_dt;
}

double SessionTape::frame_pace(double normal) const {
    return replay_ ? replay_->frame_pace() : normal;
}

bool SessionTape::replaying() const {
    return replay_ != nullptr;
}

bool SessionTape::replay_finished() const {
    return replay_ && replay_->finished();
}

int SessionTape::exit_code() const {
    // Only a replay that did not match its recording gives 1; recordings and ordinary runs give 0.
    return replay_ && !replay_->matched() ? 1 : 0;
}

void SessionTape::close() {
    // The final state goes in before the last flush, so that it reaches the file too. Without a
    // state provider it is left out.
    if (writer_ && world_ && world_->state_provider)
        writer_->final_state(world_->state_provider());
    if (writer_)
        writer_->flush();
}
