#pragma once
#include <string>

#include "platform/Behaviour.h"
#include "platform/Routine.h"

struct ServerConfig {
    float AV = 0;
    float IV = 0;
    bool AFDNV = false;
    bool IFDNV = false;
    bool m_Mode = false;
    int removeAfter = 0;
};

// Server discovery: asks the configuration endpoint which game server to use, then starts the connection.
class Config : public eng::Behaviour {
public:
    static inline Config* Inst = nullptr;

    std::string BaseURL;
    ServerConfig _serverConfig;
    std::string ServerURL;
    bool isCanCheckHTTPCall = false;
    std::string deviceType;
    std::string urlServerTest;
    int failed_tries = 0; // discovery attempts that failed in a row (a request, or an answer that could not be used)

    void awake() override;
    void start() override;

    void SetDeviceType();
    eng::Routine CheckHTTPCall();
    // The discovery request's address.
    std::string RequestURL() const;
    // Reads a discovery answer; throws InboundError where it stops, keeping nothing of that answer.
    void ApplyAnswer(const std::string& body);
    // A request that failed or an answer that could not be used: counted, and the loading screen says so.
    void FailedAttempt(const std::string& why);

    // Why the last discovery attempt failed.
    std::string LastFailure;

    // Waits between failed requests: first, then doubling, at most.
    static constexpr double kRetryFirst = 0.1;
    static constexpr double kRetryMax = 5.0;
};
