/*
 * Builds the shared body of requests about another player and lets Envelope::make wrap it with the
 * code.
 */
#include "social/SocialRequests.h"

#include "core/Envelope.h"
#include "core/Game_Config.h"
#include "core/Live.h"

eng::Json SocialRequests::WithOther(const std::string& code, const std::string& other_id, const std::string& other_uid,
                                    eng::Json extra) {
    const auto& c = Live(Game_Config::Instance, "Game_Config");
    eng::Json data = {{"user_id", c._id}, {"user_uid", c.UniqueID}, {"other_id", other_id}, {"other_uid", other_uid}};
    // Copied last, so an extra entry named like an id replaces it.
    for (auto& [key, value] : extra.items())
        data[key] = value;
    return Envelope::make(code, std::move(data));
}
