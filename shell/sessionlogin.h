#pragma once

#include <functional>

class PlatMgr;
class QWidget;

// The login a lost session asks for. When the platform finds the teacher's session gone, the
// cloud client logs out and says so (session_invalid); the shell then shows a login window on top,
// one at a time, and tells the client while it is open, so that further answers finding the
// session gone change nothing more.
class SessionLogin
{
public:
    // From now on every lost session of `platform` shows the window `make` returns (the plain
    // login form in the program).
    static void follow(PlatMgr &platform, std::function<QWidget *()> make);
};
