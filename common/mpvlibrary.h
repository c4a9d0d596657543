#pragma once

#include <QString>

#include <mpv/client.h>
#include <mpv/stream_cb.h>

// libmpv's C client API, opened at run time the first time a video is shown. Linking libmpv
// would map it and the two hundred libraries it pulls in (codecs, audio outputs, Wayland, Vulkan)
// into every start of the program, for a video that most lessons never play.
//
// The functions the player calls are looked up once into this table. The library stays loaded
// until the process ends: mpv's threads and callbacks may outlive any one player.
class MpvLibrary
{
public:
    // The process's libmpv, loaded on the first call. The file is the system's libmpv, unless the
    // environment variable ANSWER_MPV_LIBRARY names another. A failed load is not remembered: the
    // next player tries again, so an engine installed meanwhile needs no restart.
    static const MpvLibrary *instance();
    // Whether instance() has loaded the library (nothing is loaded by asking).
    static bool isLoadedInProcess();

    // Opens the given file ("mpv" with version 2: the system's libmpv.so.2) and looks the
    // functions up. Check isValid().
    MpvLibrary(const QString &fileName, int version);
    MpvLibrary(const MpvLibrary &) = delete;
    MpvLibrary &operator=(const MpvLibrary &) = delete;

    bool isValid() const { return mValid; }
    // Why the library is not usable, for the log.
    QString errorString() const { return mError; }
    // Where it was loaded from.
    QString fileName() const { return mFileName; }

    decltype(&::mpv_client_api_version) client_api_version = nullptr;
    decltype(&::mpv_error_string) error_string = nullptr;
    decltype(&::mpv_free) free = nullptr;
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&::mpv_set_option) set_option = nullptr;
    decltype(&::mpv_set_option_string) set_option_string = nullptr;
    decltype(&::mpv_command) command = nullptr;
    decltype(&::mpv_set_property) set_property = nullptr;
    decltype(&::mpv_get_property) get_property = nullptr;
    decltype(&::mpv_get_property_string) get_property_string = nullptr;
    decltype(&::mpv_observe_property) observe_property = nullptr;
    decltype(&::mpv_request_log_messages) request_log_messages = nullptr;
    decltype(&::mpv_wait_event) wait_event = nullptr;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&::mpv_hook_add) hook_add = nullptr;
    decltype(&::mpv_hook_continue) hook_continue = nullptr;
    decltype(&::mpv_stream_cb_add_ro) stream_cb_add_ro = nullptr;

private:
    bool mValid = false;
    QString mError;
    QString mFileName;
};
