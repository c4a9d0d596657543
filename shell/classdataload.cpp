/*
 * Sends the requests for a class's data, counts the answers per task and turns them into bits of a
 * mask. A counted request goes through sent(), which raises mPending and marks mAsked; its answer
 * reaches a slot, passes take() and ends in complete() or fail(). Two answers send further
 * requests: the badge list leads to the pictures, the timetable to the team points. The load calls
 * do not clear earlier state themselves, so restart() has to come before a load that reuses the
 * object.
 */
#include "shell/classdataload.h"

#include "cloud/platmgr.h"
#include "cloud/replycode.h"
#include "foundation/classcontext.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "shell/pcclass.h"
#include "shell/shellclock.h"

#include <QDebug>

ClassDataLoad::ClassDataLoad(const FeatureServices &services, QObject *parent)
    : QObject(parent), mPlatform(&services.platform), mSettings(&services.settings),
      mRoster(services.studentData)
{
    listen();
}

// mPlatform and mSettings stay null here, so the load and request calls must not be used on such
// an object; putRosterInUse() checks for the missing platform and reads the file.
ClassDataLoad::ClassDataLoad(StudentData &roster, QObject *parent) : QObject(parent), mRoster(roster) {}

// GroupList, StudentList and TeacherId have no connection here. Unless skipped, their bits are set
// when the owner hands the answer to the public calls.
void ClassDataLoad::listen()
{
    BadgeApi *badges = mPlatform->badges();
    ClassDataApi *classes = mPlatform->classes();
    connect(badges, &BadgeApi::get_badge_list_result, this, &ClassDataLoad::onBadgeList);
    connect(badges, &BadgeApi::badge_image_download_result, this, &ClassDataLoad::onBadgeImages);
    connect(classes, &ClassDataApi::get_team_result, this, &ClassDataLoad::onTeams);
    connect(mPlatform->timetable(), &LessonApi::get_class_timetable_result, this,
            [this](int code) { onTimetable(code); });
    connect(badges, &BadgeApi::get_used_badge_result, this, [this] { onCounted(UsedBadges); });
    connect(classes, &ClassDataApi::get_team_compete_result, this, [this] { onCounted(TeamCompete); });
    connect(badges, &BadgeApi::get_badge_count_result, this, [this] { onCounted(BadgeCount); });
    connect(classes, &ClassDataApi::r4412_query_result, this,
            [this](int code, const QString &, int result) { onR4412(code, result); });
    connect(classes, &ClassDataApi::get_team_seat_result, this, &ClassDataLoad::onTeamSeat);
    connect(classes, &ClassDataApi::get_school_config_result, this, [this] { onCounted(SchoolConfig); });
    connect(mPlatform->pets(), &PetApi::get_pet_config_result, this, [this] { onCounted(PetConfig); });
}

void ClassDataLoad::restart()
{
    mMask = 0;
    mAsked = 0;
}

void ClassDataLoad::sent(Task task)
{
    ++mPending[task];
    mAsked |= task;
}

bool ClassDataLoad::take(Task task)
{
    // Refused before the count is touched, so the request stays outstanding; an answer refused for
    // mLoading further down has already been counted off.
    if (mCounts && !mCounts())
        return false;
    int &pending = mPending[task];
    if (pending == 0)
        return false;
    --pending;
    if (pending > 0)
        return false;
    // The last one in may still be an earlier attempt's, when this attempt sends its own only after
    // another answer (the badge pictures after the badge list) and has not done so yet.
    if (!mLoading)
        return false;
    // Example: an earlier attempt left one BadgeImages request out and restart() cleared mAsked.
    // Its answer brings pending from 1 to 0, but mAsked lacks 0x8, so it does not stand for the
    // new load's pictures.
    return (mAsked & task) && !(mMask & task);
}

bool ClassDataLoad::takeLatest(Task task)
{
    int &pending = mPending[task];
    if (pending == 0)
        return false;
    return --pending == 0;
}

// The bit is set before the signal because the owner reads mask() when it hears progressed().
// skip() sets bits without that signal.
void ClassDataLoad::complete(Task task)
{
    if (mMask & task)
        return;
    mMask |= task;
    Q_EMIT progressed();
}

// Leaves mMask and mLoading as they are: the failed task's bit stays clear, other answers are
// still taken, and ending the load is up to the receiver.
void ClassDataLoad::fail(const QString &title, const QString &text)
{
    Q_EMIT failed(title, text);
}

void ClassDataLoad::forgetPendingExcept(Task keep)
{
    const int kept = mPending.value(keep);
    mPending.clear();
    if (kept > 0)
        mPending.insert(keep, kept);
}

bool ClassDataLoad::putRosterInUse(const QString &classId, const QString &path, QString *why)
{
    // Bytes the platform still holds for this class go before the file at `path`, which may not
    // carry this answer.
    const QByteArray unstored = mPlatform ? mPlatform->classes()->unstoredRoster(classId) : QByteArray();
    if (unstored.isEmpty() ? mRoster.loadFile(path) : mRoster.loadBytes(unstored))
        return true;
    qWarning().noquote() << QStringLiteral("class roster not readable: ") + path;
    *why = QStringLiteral("无法读取学生列表");
    return false;
}

QString ClassDataLoad::keptClassNote(const ClassContext &classContext)
{
    const QString current = classContext.className;
    return current.isEmpty() ? QString() : QStringLiteral("\n仍在上课的班级: ") + current;
}

QString ClassDataLoad::today()
{
    return ShellClock::today().toString(QStringLiteral("yyyy-MM-dd"));
}

// Unlike take(), this goes by the class and not by the count reaching 0. Ask for A, then B:
// pending is 2 and B is remembered. If B answers first it is taken with 1 still pending, and A's
// later answer is counted off and dropped.
bool ClassDataLoad::takeRosterAnswer(const QString &classId)
{
    if (mCounts && !mCounts())
        return false;
    int &pending = mPending[StudentList];
    if (pending == 0)
        return false;
    --pending;
    if (classId != mRosterClassId) {
        qInfo().noquote() << QStringLiteral("roster of class %1 came after class %2 was asked, not taken")
                                 .arg(classId, mRosterClassId);
        return false;
    }
    return true;
}

void ClassDataLoad::sentRoster(const QString &classId)
{
    mRosterClassId = classId;
    sent(StudentList);
}

void ClassDataLoad::requestStudentList(const QString &classId)
{
    // Counted before the request goes out, as with the other counted requests: an answer arriving
    // during the call would otherwise find a count of 0 and be lost.
    sentRoster(classId);
    mPlatform->classes()->get_student_list(classId, 0, 0);
}

void ClassDataLoad::loadForTeacher(int schoolId, const ClassContext &context, bool teacherKnown)
{
    const QString classId = context.classId;
    sent(GroupList);
    mPlatform->classes()->get_group_list(schoolId);
    sent(PetConfig);
    mPlatform->pets()->get_pet_config(schoolId);
    if (!classId.isEmpty()) {
        requestClassRecords(context);
        sent(SchoolConfig);
        mPlatform->classes()->get_school_config(classId);
    } else {
        // No class: nothing of a class to load.
        skip(kClassRecordTasks);
    }
    if (teacherKnown) {
        skip(TeacherId);
    } else {
        sent(TeacherId);
        mPlatform->get_teacher_id();
    }
    requestUsedBadges();
}

void ClassDataLoad::loadForAgent(const QString &classId)
{
    skip(kNotForAgents);
    // An agent's pet rules are the class's, not a school's.
    sent(PetConfig);
    // toInt() gives 0 for an id that is not a number, and the request then goes out with 0.
    mPlatform->pets()->get_pet_config(classId.toInt());
    sent(BadgeList);
    mPlatform->badges()->get_badge_list(classId);
    requestUsedBadges();
    sent(BadgeCount);
    mPlatform->badges()->get_badge_count(classId);
}

void ClassDataLoad::requestGroupList(int schoolId)
{
    sent(GroupList);
    mPlatform->classes()->get_group_list(schoolId);
}

void ClassDataLoad::loadChosenClass(const ClassContext &context)
{
    requestClassRecords(context);
    requestUsedBadges();
    // Not marked with sent(), so its answer sets no bit by itself; kClassSwitchTasks does not
    // include SchoolConfig either.
    mPlatform->classes()->get_school_config(context.classId);
}

void ClassDataLoad::loadConfiguredClass(const ClassContext &context, int schoolId)
{
    // Uncounted, so take() turns these answers away when nothing else is pending. onBadgeList()
    // and onTimetable() then stop early, and neither the pictures nor the team points are
    // requested from here.
    sendClassRecords(context, false);
    mPlatform->classes()->get_school_config(context.classId);
    mPlatform->get_teacher_id();
    mPlatform->badges()->get_used_badge(schoolId);
    mPlatform->pets()->get_pet_config(schoolId);
}

void ClassDataLoad::loadStoredClass(PlatMgr &platform, Settings &settings, const PcClass &pcClass)
{
    const QString classId = pcClass.groupId();
    if (classId.isEmpty())
        return;
    if (settings.schoolId() < 1) {
        ClassDataApi *classes = platform.classes();
        // The connection lasts as long as `classes` and is not cut after the first answer. The
        // lambda holds references, so `settings` and `pcClass` must outlive it.
        connect(classes, &ClassDataApi::query_class_info_result, classes,
                [&settings, &pcClass](int code, const QString &, int schoolId, const QString &answered) {
                    // The school of the class configured here, not of one chosen and left since.
                    if (code == 0 && answered == pcClass.groupId())
                        settings.setSchoolId(schoolId);
                });
        classes->query_class_info(classId);
    }
    platform.timetable()->get_class_timetable(classId, today());
}

void ClassDataLoad::requestClassRecords(const ClassContext &context)
{
    // Kept for onTimetable(), which needs both for the team points request long after `context`
    // may have gone.
    mClassId = context.classId;
    mTeamType = ClassDataApi::teamTypeOf(context);
    sendClassRecords(context, true);
}

// Sends six requests. BadgeImages and TeamCompete also belong to a class's records but wait for
// the badge list and timetable answers.
void ClassDataLoad::sendClassRecords(const ClassContext &context, bool counted)
{
    const QString classId = context.classId;
    const int groupType = context.groupType();
    const auto ask = [this, counted](Task task) {
        if (counted)
            sent(task);
    };
    ask(BadgeList);
    mPlatform->badges()->get_badge_list(classId);
    ask(Teams);
    mPlatform->classes()->get_team(classId, groupType);
    ask(TeamSeat);
    mPlatform->classes()->get_team_seat(classId, groupType);
    ask(Timetable);
    mPlatform->timetable()->get_class_timetable(classId, today());
    ask(BadgeCount);
    mPlatform->badges()->get_badge_count(classId);
    ask(R4412);
    mPlatform->classes()->r4412_query(classId);
}

void ClassDataLoad::requestUsedBadges()
{
    const int schoolId = mSettings->schoolId();
    if (schoolId < 1) {
        // Without this bit a load with no school would wait for an answer that cannot come.
        skip(UsedBadges);
        return;
    }
    sent(UsedBadges);
    mPlatform->badges()->get_used_badge(schoolId);
}

void ClassDataLoad::onStudentList(int code, const QString &path, bool changed, const QString &classId)
{
    // Changed or not, the file answered is the roster of the class.
    Q_UNUSED(changed)
    if (!takeRosterAnswer(classId) || !mLoading || !(mAsked & StudentList) || (mMask & StudentList))
        return;
    // On a failed code `path` is shown as the reason; putRosterInUse() overwrites it when the file
    // cannot be read.
    QString why = path;
    if (code == 0 && !putRosterInUse(classId, path, &why))
        code = ReplyCode::Failed;
    if (code != 0) {
        fail(QStringLiteral("错误"), QStringLiteral("学生列表更新失败: ") + why);
        return;
    }
    complete(StudentList);
}

void ClassDataLoad::onBadgeList(int code, const QString &msg)
{
    if (!take(BadgeList))
        return;
    if (code != 0) {
        fail(QStringLiteral("错误"), QStringLiteral("更新数据失败:") + msg);
        return;
    }
    // progressed() goes out while the BadgeImages bit is still clear, so the mask does not look
    // full before the pictures are in.
    complete(BadgeList);
    sent(BadgeImages);
    mPlatform->badges()->download_badge_images();
}

void ClassDataLoad::onBadgeImages(bool ok)
{
    if (!take(BadgeImages))
        return;
    if (!ok)
        fail(QStringLiteral("错误"), QStringLiteral("下载数据时发生错误"));
    else
        complete(BadgeImages);
}

void ClassDataLoad::onTeams(int code, const QString &msg)
{
    if (!take(Teams))
        return;
    if (code != 0)
        fail(QStringLiteral("登录"), QStringLiteral("获取小组数据失败:") + msg);
    else
        complete(Teams);
}

void ClassDataLoad::onTimetable(int code)
{
    if (!take(Timetable))
        return;
    // Without a timetable the lesson number is -1; the team points are asked for all the same.
    if (code != 0)
        qInfo().nospace() << "class timetable failed, code: " << code;
    complete(Timetable);
    qInfo() << "get_team_compete_scores";
    sent(TeamCompete);
    // take() let through the last timetable answer outstanding, so mClassId and mTeamType belong
    // to the class it was asked for.
    mPlatform->classes()->get_team_compete(
        mClassId, mTeamType, QString::number(mPlatform->timetable()->current_lesson()), today());
}

void ClassDataLoad::onR4412(int code, int result)
{
    if (!take(R4412))
        return;
    // On a failed code the roster keeps its former flag, and the task still completes, so this
    // query cannot hold up a load.
    if (code == 0)
        mRoster.r4412School = result == 1;
    complete(R4412);
}

void ClassDataLoad::onTeamSeat(int code, const QString &msg)
{
    if (!take(TeamSeat))
        return;
    if (code != 0)
        fail(QStringLiteral("登录"), QStringLiteral("获取座次表数据失败:") + msg);
    else
        complete(TeamSeat);
}

void ClassDataLoad::onCounted(Task task)
{
    if (take(task))
        complete(task);
}
