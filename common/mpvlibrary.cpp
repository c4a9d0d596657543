/*
 * Finds libmpv at run time and turns it into a table of function pointers that players call
 * through. The first request builds a table: the constructor loads the file, looks up each
 * function, then compares API versions, and only a table that passes all three is marked valid. A
 * valid table is kept in a process-wide pointer and handed to every later caller; a failed one is
 * kept apart, just for its message, and the next request starts over.
 */
#include "common/mpvlibrary.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QLibrary>

#include <memory>

namespace {

// The loaded library, kept until the process ends; the last failed attempt, for its message.
MpvLibrary *g_mpvLoaded = nullptr;
std::unique_ptr<MpvLibrary> g_mpvLastFailure;

// The major version of the client API this program was written against; a library of another
// major version lays its structures out differently.
constexpr unsigned long kApiMajor = MPV_CLIENT_API_VERSION >> 16;

// Function is deduced from the table's member, so the cast takes its signature from mpv's header.
// A missing name is added to the list rather than ending the lookup, so one error message can name
// them all.
template <class Function>
bool resolveMpv(QLibrary &library, const char *name, Function *function, QStringList *missing)
{
    *function = reinterpret_cast<Function>(library.resolve(name));
    if (!*function)
        missing->append(QLatin1String(name));
    return *function != nullptr;
}

} // namespace

const MpvLibrary *MpvLibrary::instance()
{
    if (g_mpvLoaded)
        return g_mpvLoaded;
    QElapsedTimer timer;
    timer.start();
    // Unset and empty read the same here: both choose the system's library.
    const QString chosen = qEnvironmentVariable("ANSWER_MPV_LIBRARY");
    auto library = chosen.isEmpty() ? std::make_unique<MpvLibrary>(QStringLiteral("mpv"), 2)
                                    : std::make_unique<MpvLibrary>(chosen, -1);
    if (!library->isValid()) {
        qWarning().noquote() << QStringLiteral("mpv: no video engine: ") + library->errorString();
        // This destroys the previous failed object, so a pointer to a failure holds only until the
        // next failed call; copy its errorString() at once.
        g_mpvLastFailure = std::move(library);
        return g_mpvLastFailure.get();
    }
    qInfo().noquote() << QStringLiteral("mpv: video engine %1 loaded in %2 ms")
                             .arg(library->fileName())
                             .arg(timer.elapsed());
    // Ownership is given up on purpose: nothing deletes the table, so players may keep the
    // pointer.
    g_mpvLoaded = library.release();
    return g_mpvLoaded;
}

bool MpvLibrary::isLoadedInProcess()
{
    return g_mpvLoaded != nullptr;
}

MpvLibrary::MpvLibrary(const QString &fileName, int version)
{
    // Destroying a QLibrary does not unload the file, so the pointers outlive this local object;
    // the failure paths must call unload() themselves.
    QLibrary library;
    if (version >= 0)
        library.setFileNameAndVersion(fileName, version);
    else
        library.setFileName(fileName);
    if (!library.load()) {
        mError = library.errorString();
        return;
    }
    mFileName = library.fileName();

    QStringList missing;
    resolveMpv(library, "mpv_client_api_version", &client_api_version, &missing);
    resolveMpv(library, "mpv_error_string", &error_string, &missing);
    resolveMpv(library, "mpv_free", &free, &missing);
    resolveMpv(library, "mpv_create", &create, &missing);
    resolveMpv(library, "mpv_initialize", &initialize, &missing);
    resolveMpv(library, "mpv_terminate_destroy", &terminate_destroy, &missing);
    resolveMpv(library, "mpv_set_option", &set_option, &missing);
    resolveMpv(library, "mpv_set_option_string", &set_option_string, &missing);
    resolveMpv(library, "mpv_command", &command, &missing);
    resolveMpv(library, "mpv_set_property", &set_property, &missing);
    resolveMpv(library, "mpv_get_property", &get_property, &missing);
    resolveMpv(library, "mpv_get_property_string", &get_property_string, &missing);
    resolveMpv(library, "mpv_observe_property", &observe_property, &missing);
    resolveMpv(library, "mpv_request_log_messages", &request_log_messages, &missing);
    resolveMpv(library, "mpv_wait_event", &wait_event, &missing);
    resolveMpv(library, "mpv_set_wakeup_callback", &set_wakeup_callback, &missing);
    resolveMpv(library, "mpv_hook_add", &hook_add, &missing);
    resolveMpv(library, "mpv_hook_continue", &hook_continue, &missing);
    resolveMpv(library, "mpv_stream_cb_add_ro", &stream_cb_add_ro, &missing);
    if (!missing.isEmpty()) {
        mError = QStringLiteral("%1 lacks %2").arg(mFileName, missing.join(QLatin1String(", ")));
        library.unload();
        return;
    }
    // The major number sits above the low 16 bits: 0x20003 gives 2. The call needs the check
    // above, which proves the pointer is set.
    const unsigned long major = client_api_version() >> 16;
    if (major != kApiMajor) {
        mError = QStringLiteral("%1 has client API %2, this program needs %3")
                     .arg(mFileName)
                     .arg(major)
                     .arg(kApiMajor);
        // The pointers stay non-null after unloading but lead nowhere, so only isValid() tells
        // whether the table may be used.
        library.unload();
        return;
    }
    mValid = true;
}
