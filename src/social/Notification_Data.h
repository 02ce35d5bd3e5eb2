#pragma once
#include <string>

// One notification as the last "NL" answer listed it. `type` and `status` travel with the row only.
struct Notification_Data {
    std::string ID;   // "_id", the notification's own id
    std::string from; // the sender, as the server names it
    std::string PP;   // "user_data"."pp"
    std::string type;
    std::string status;
    std::string U_name;  // "user_data"."un"
    std::string Message; // "msg"
};
