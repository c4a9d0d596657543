#pragma once

#include "cloud/badgeapi.h"
#include "cloud/classdataapi.h"
#include "cloud/lessonapi.h"
#include "cloud/petapi.h"
#include "cloud/platmgr.h"
#include "shell/featureservices.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class ClassContext;
class PcClass;
class Settings;
class StudentData;

// The platform requests that load a class's data (roster, badges, teams, seat chart, timetable,
// team points, badge counts, used badges, school settings) and the task mask that counts their
// answers, one bit each. Every path that loads a class (the login, the class configuration, the
// class pop-up, the start-up) loads it through here: the load sends the requests, hears the
// platform's answers itself (all but the roster's, which each window hands on by its own rule;
// the load puts it in use), and the window hears through the signals when a task failed or a bit
// was set.
//
// Answers are counted per task: the requests of one kind answer in any order, and only the answer
// to the last one outstanding may stand for the class now loading. An answer to a task the load
// under way has not asked for (a late one of an earlier attempt) changes nothing.
class ClassDataLoad : public QObject
{
    Q_OBJECT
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

    // A login's whole load: every task.
    static constexpr int kLoginTasks = GroupList | StudentList | BadgeList | BadgeImages | Teams | TeacherId |
                                       Timetable | UsedBadges | TeamCompete | BadgeCount | R4412 | TeamSeat |
                                       SchoolConfig | PetConfig;
    // What a class's records are: nothing of them is loaded when no class is chosen.
    static constexpr int kClassRecordTasks = BadgeList | BadgeImages | Teams | Timetable | TeamCompete |
                                             BadgeCount | R4412 | TeamSeat | SchoolConfig;
    // What an agent's login does not load: an agent works with the badges, their counts, the used
    // badges and the pet rules of the configured class only.
    static constexpr int kNotForAgents = GroupList | StudentList | Teams | TeacherId | Timetable |
                                         TeamCompete | R4412 | TeamSeat | SchoolConfig;
    // What switching to another class loads: the class's roster and records, without the
    // teacher's class list, the teacher, the school and the pet rules.
    static constexpr int kClassSwitchTasks = StudentList | BadgeList | BadgeImages | Teams | Timetable |
                                             UsedBadges | TeamCompete | BadgeCount | R4412 | TeamSeat;

    // A load that sends through the services' platform, reads the school from their settings and
    // puts rosters in their roster. It hears the platform's answers of the class's records from
    // now on; the roster's answer is the owner's to hand on (onStudentList): each window puts a
    // roster in use by its own rule.
    explicit ClassDataLoad(const FeatureServices &services, QObject *parent = nullptr);
    // Only the counting and the roster: no platform, no requests.
    explicit ClassDataLoad(StudentData &roster, QObject *parent = nullptr);

    // Asked before an answer is counted at all; false passes it by uncounted (an answer of a
    // session a logout ended). Unset: every answer counts.
    void setCounts(std::function<bool()> counts) { mCounts = std::move(counts); }
    // Whether a load is under way: answers that come while none is are counted, not taken.
    // Under way unless set otherwise.
    void setLoading(bool loading) { mLoading = loading; }
    bool loading() const { return mLoading; }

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

    // Puts a class's roster, as the platform's answer stored it at `path` (or, where it could not
    // be stored, as the platform sent it), in use. False, the roster in use kept and *why saying
    // so, when the list cannot be read.
    bool putRosterInUse(const QString &classId, const QString &path, QString *why);
    // Counts a roster answer off: true when it answers the class whose roster was asked last and
    // its session is still the one in use. A late answer of a class chosen before never stands
    // for the class loading now, whatever order the answers come in.
    bool takeRosterAnswer(const QString &classId);
    // The line a failed class roster's message ends with: the class still taught, when there is
    // one ("" otherwise).
    static QString keptClassNote(const ClassContext &classContext);

    // Today as the platform's date parameters spell it.
    static QString today();

    // Every path that loads a class sends its requests through one of these calls; no window
    // sends a class-data request of its own.
    //
    // A teacher's login: the school's classes (the roster follows once they are in), the pet
    // rules, the class's records and school settings when a class is configured, the teacher when
    // not known yet, and the used badges.
    void loadForTeacher(int schoolId, const ClassContext &context, bool teacherKnown);
    // An agent's login: the pet rules, badges, used badges and badge counts of the configured
    // class only.
    void loadForAgent(const QString &classId);
    // A roster request of the class goes out: from now on only that class's roster answer is taken.
    void sentRoster(const QString &classId);
    // A school's classes (the configuration's school box). Only the answer to the latest counts.
    void requestGroupList(int schoolId);
    // The class's roster (all of it, not a page).
    void requestStudentList(const QString &classId);
    // A class chosen in the class pop-up, its roster in use: its records, the used badges and the
    // school settings (kept by the cloud client, waited for by no one).
    void loadChosenClass(const ClassContext &context);
    // A class configured in the login window, its roster in use: the class's records, the school
    // settings, the teacher, the used badges and the pet rules. The answers come after the window
    // has gone and are counted in no mask: the cloud client keeps what they carry.
    void loadConfiguredClass(const ClassContext &context, int schoolId);
    // At start-up, the class stored from an earlier run: its school, when none is stored (stored
    // once it comes, if the class is still the configured one), and today's timetable. Nothing of
    // it is counted: no load object is needed for it.
    static void loadStoredClass(PlatMgr &platform, Settings &settings, const PcClass &pcClass);

    // The answers of the requests above. A roster answer of the class asked last is put in use; one
    // that failed, or cannot be read, says so; one that changed the kept roster is told before its
    // bit is set. A timetable answer asks for the team points
    // of the lesson it gives (of no lesson when it failed).
    void onStudentList(int code, const QString &path, bool changed, const QString &classId);
    void onBadgeList(int code, const QString &msg);
    void onBadgeImages(bool ok);
    void onTeams(int code, const QString &msg);
    void onTimetable(int code);
    void onR4412(int code, int result);
    void onTeamSeat(int code, const QString &msg);
    // An answer whose outcome does not matter: it only has to come.
    void onCounted(Task task);

Q_SIGNALS:
    // A task failed; the text says why.
    void failed(const QString &title, const QString &text);
    // A bit was set: the owner checks whether the mask is complete.
    void progressed();

private:
    void listen();
    // The class's badges, teams, seat chart, timetable, badge counts and school flag.
    void requestClassRecords(const ClassContext &context);
    // The requests of a class's records; counted marks each one sent in the task mask.
    void sendClassRecords(const ClassContext &context, bool counted);
    // The school's used badges; without a school there are none to ask for.
    void requestUsedBadges();

    PlatMgr *mPlatform = nullptr;
    Settings *mSettings = nullptr;
    StudentData &mRoster;
    std::function<bool()> mCounts;
    bool mLoading = true;
    // The class whose records were asked last, and its kind of teams: its team points follow its
    // timetable.
    QString mClassId;
    QString mTeamType;
    // The class whose roster was asked last: only its answer is taken.
    QString mRosterClassId;
    int mMask = 0;
    // The tasks the load under way has sent a request of.
    int mAsked = 0;
    QHash<int, int> mPending;
};
