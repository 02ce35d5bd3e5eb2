#pragma once
#include <string>

namespace eng {

class Settings;
class App;
class SocketIoClient;
class Http;
class Notifier;
class Audio;
class PrimaryAdNetwork;
class SecondaryAdNetwork;
class Facebook;
class Gallery;
class Credentials;

// The outside services the game uses, each behind its interface. The app wires the desktop implementations,
// tests wire doubles; both set settings, app, socket, http, notifier and audio before the world runs, and game code
// reads those without a check. The others are null where none is wired, as said at each.
class Services {
public:
    Settings* settings = nullptr;
    App* app = nullptr;
    SocketIoClient* socket = nullptr;
    Http* http = nullptr;
    Notifier* notifier = nullptr;
    Audio* audio = nullptr;
    // The two advertising networks; null where none is wired (the ad controllers then show nothing).
    PrimaryAdNetwork* primary_ads = nullptr;
    SecondaryAdNetwork* secondary_ads = nullptr;
    // The Facebook service; null where none is wired (a Facebook sign-in then stops with a log line).
    Facebook* facebook = nullptr;
    // The gallery picker; null where none is wired (a picture change then stops with a log line).
    Gallery* gallery = nullptr;
    // Where the Facebook token and the server's device secret are kept across runs; null where none is wired.
    Credentials* credentials = nullptr;
    // The discovery base address the client was started with ("--server").
    std::string server_base = "http://127.0.0.1:8001/";
};

} // namespace eng
