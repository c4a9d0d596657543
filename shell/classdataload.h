#pragma once

#include "cloud/badgeapi.h"
#include "cloud/classdataapi.h"
#include "cloud/lessonapi.h"
#include "cloud/petapi.h"
#include "cloud/platmgr.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

// The platform requests that load a class's data (roster, badges, teams, seat chart, timetable,
// team points, badge counts, used badges, school settings) and the task mask that counts their
// answers, one bit each. Both the login window and the class pop-up load a class: they send the
// requests through here and hand the platform's answers on, and hear back through the callbacks
// when a task failed or a bit was set.
//
// Answers are counted per task: the requests of one kind answer in any order, and only the answer
// to the last one outstanding may stand for the class now loading. An answer to a task the load
// under way has not asked for (a late one of an earlier attempt) changes nothing.
class ClassDataLoad
{
public:
    // Request bits of the task mask.
    enum Task {
        GroupList = 0x1,
        StudentList = 0x2,
        BadgeList = 0x4,
        BadgeImages = 0x8,
        Teams = 0x10,
        TeacherId = 0x20,
        Timetable = 0x40,
        UsedBadges = 0x80,
        TeamCompete = 0x100,
        BadgeCount = 0x200,
        R4412 = 0x400,
        TeamSeat = 0x800,
        SchoolConfig = 0x1000,
        PetConfig = 0x2000,
    };

    struct Callbacks
    {
        // Asked before an answer is counted at all; false passes it by uncounted (an answer of a
        // session a logout ended). Unset: every answer counts.
        std::function<bool()> counts;
        // Asked once the last outstanding answer of a task is in; false: no load is under way.
        // Unset: always under way.
        std::function<bool()> loading;
        // A task failed; the text says why.
        std::function<void(const QString &title, const QString &text)> failed;
        // A bit was set: the owner checks whether the mask is complete.
        std::function<void()> progressed;
        // The roster answered with a file that differs from the one kept; told before the roster's
        // bit is set. Unset: nobody needs to know.
        std::function<void(const QString &path)> rosterChanged;
    };

    explicit ClassDataLoad(PlatMgr *platform);
    void setCallbacks(Callbacks callbacks) { mCallbacks = std::move(callbacks); }

    int mask() const { return mMask; }
    // A new load: no bit set, nothing asked. Requests still out stay counted.
    void restart();
    // Bits set without a request (nothing to load for them) and without a mask check.
    void skip(int tasks) { mMask |= tasks; }
    // A request of `task` goes out.
    void sent(Task task);
    // An answer of `task`: true when it answers the last outstanding request, the load under way
    // has asked for the task and its bit is still clear.
    bool take(Task task);
    // Success: sets the bit once and reports progress.
    void complete(Task task);
    void fail(const QString &title, const QString &text);
    // Requests of `task` sent and not answered yet.
    int &pending(Task task) { return mPending[task]; }
    // Counts an answer of `task` off, outside any mask: true when it answers the last request
    // outstanding (the window's latest), false for an earlier one or one it did not ask for.
    bool takeLatest(Task task);
    // Every request counted as outstanding is forgotten but those of `keep`.
    void forgetPendingExcept(Task keep);

    // Puts a class's roster, as the platform's answer stored it at `path`, in use. False, the
    // roster in use kept and *why saying so, when the list cannot be read.
    static bool putRosterInUse(const QString &path, QString *why);
    // The line a failed class roster's message ends with: the class still taught, when there is
    // one ("" otherwise).
    static QString keptClassNote();

    // Today as the platform's date parameters spell it.
    static QString today();

    // The class's roster (all of it, not a page).
    void requestStudentList(const QString &classId);
    // The class's badges, teams, seat chart, timetable, badge counts and school flag.
    void requestClassRecords(const QString &classId, int groupType);
    // The school's used badges; without a school there are none to ask for.
    void requestUsedBadges();

    // Connects the platform's answers that every window loading a class hands on to `window`'s
    // slots of the same names (each slot passes its answer to the handler below).
    template <class Window> static void connectAnswers(PlatMgr *platform, Window *window)
    {
        QObject::connect(platform->classes(), &ClassDataApi::get_student_list_result, window,
                         &Window::onGetStudentListResult);
        QObject::connect(platform->badges(), &BadgeApi::get_badge_list_result, window,
                         &Window::onGetBadgeListResult);
        QObject::connect(platform->badges(), &BadgeApi::badge_image_download_result, window,
                         &Window::onBadgeImageDownloadResult);
        QObject::connect(platform->classes(), &ClassDataApi::get_team_result, window,
                         &Window::onGetTeamResult);
        QObject::connect(platform->timetable(), &LessonApi::get_class_timetable_result, window,
                         &Window::onClassTimetableResult);
        QObject::connect(platform->badges(), &BadgeApi::get_used_badge_result, window,
                         &Window::onGetUsedBadgeResult);
        QObject::connect(platform->classes(), &ClassDataApi::get_team_compete_result, window,
                         &Window::onGetTeamCompeteResult);
        QObject::connect(platform->badges(), &BadgeApi::get_badge_count_result, window,
                         &Window::onGetBadgeCountResult);
        QObject::connect(platform->classes(), &ClassDataApi::r4412_query_result, window,
                         &Window::onR4412QueryResult);
        QObject::connect(platform->classes(), &ClassDataApi::get_team_seat_result, window,
                         &Window::onGetTeamSeatResult);
        QObject::connect(platform->pets(), &PetApi::get_pet_config_result, window,
                         &Window::onGetPetConfigResult);
    }

    // The answers of the requests above. A roster answer that failed says so; one that changed
    // the kept roster is told before its bit is set. A timetable answer asks for the team points
    // of the lesson it gives (of no lesson when it failed).
    void onStudentList(int code, const QString &path, bool changed);
    void onBadgeList(int code, const QString &msg);
    void onBadgeImages(bool ok);
    void onTeams(int code, const QString &msg);
    void onTimetable(int code, const QString &classId);
    void onR4412(int code, int result);
    void onTeamSeat(int code, const QString &msg);
    // An answer whose outcome does not matter: it only has to come.
    void onCounted(Task task);

private:
    PlatMgr *mPlatform;
    Callbacks mCallbacks;
    int mMask = 0;
    // The tasks the load under way has sent a request of.
    int mAsked = 0;
    QHash<int, int> mPending;
};
