#pragma once

class PlatMgr;
class PlatformArea;
class QReplyTimeout;

// The school's display words for some features (the app menu), kept as "alias.txt" in the data
// directory for the menu alias map; the file's path goes out through PlatMgr::get_app_menu_result.
// PlatMgr holds it; it asks at its first login that names a class, and the panel when the class changes.
class AppMenuRequest
{
public:
    AppMenuRequest(PlatMgr &client, PlatformArea &area) : mClient(client), mArea(area) {}

    void get(int classId);

private:
    void onFinished(QReplyTimeout *guard);

    PlatMgr &mClient;
    PlatformArea &mArea;
};
