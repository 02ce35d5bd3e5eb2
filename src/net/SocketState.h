/*
 * The connection states SocketHandler keeps in socketState, which starts as None.
 */
#pragma once

enum class SocketState {
    None = 0,
    Close = 1,
    Connecting = 2,
    Open = 3,
    Running = 4,
    Error = 5,
    CallRLR = 6,
    SignUp = 7,
    Logout = 8
};
