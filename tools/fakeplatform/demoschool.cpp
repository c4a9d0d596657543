/*
 * Extends a FakePlatform into a fuller demo school by registering accounts, routes and pictures
 * built from the platform's fixtures and a folder of generated assets. addDemoSchool checks the
 * asset folders first and then runs the set-up steps in turn; requests are answered later by the
 * lambdas those steps register. Most replies are built once at set-up and captured by value, so
 * they stay the same for the whole run. The classes of the stations and the award totals instead
 * live in shared maps that several handlers read and change. Photos and courseware are read from
 * disk at each request, so their files must stay in place while the platform runs. Addresses are
 * put together during set-up, so baseUrl() must already give its final value by then.
 */
#include "demoschool.h"

#include "cloud/timetable.h"
#include "fakeplatform.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSharedPointer>
#include <private/qzipwriter_p.h>

namespace {

using Base = FakePlatform::Base;
using Reply = FakePlatform::Reply;
using Request = FakePlatform::Request;

// The name is a UTF-8 literal, so it has to go through QString::fromUtf8, not fromLatin1.
struct DemoClass
{
    int id;
    const char *name;
};
// The sample school's two classes, then the demo's own.
const DemoClass kClasses[] = {
    {101, "三年级一班"}, {102, "三年级二班"}, {103, "三年级三班"}, {104, "三年级四班"}};
constexpr int kEmptyClass = 103;
constexpr int kLargeClass = 104;
// Exactly the 20 surnames times the 10 given names in largeClassStudents(); a larger number would
// repeat full names.
constexpr int kLargeClassSize = 200;

// A null result means there is no such class, and the handlers use it as their test for a known
// id. Check it before making a string of it for an id that comes from a request.
const char *className(int id)
{
    for (const DemoClass &c : kClasses) {
        if (c.id == id)
            return c.name;
    }
    return nullptr;
}

// An unreadable file gives the same empty result as an empty one, so a caller cannot tell the two
// apart.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// 200 names: every surname with every given name, in an order that mixes them.
QJsonArray largeClassStudents()
{
    const QStringList surnames =
        QStringLiteral("王 李 张 刘 陈 杨 赵 黄 周 吴 徐 孙 胡 朱 高 林 何 郭 马 罗").split(QLatin1Char(' '));
    const QStringList given =
        QStringLiteral("子涵 欣怡 梓轩 雨桐 浩然 诗琪 宇航 思远 佳琪 俊杰").split(QLatin1Char(' '));
    QJsonArray students;
    // Number i takes surname i % 20 and given name (i / 20 + i) % 10. Numbers 0 and 20 share the
    // first surname but get given names 0 and 1. Without the i / 20 term a surname would get the
    // same given name each time it came round, because 10 divides 20.
    for (int i = 0; i < kLargeClassSize; ++i) {
        // Four digits with leading zeros: the cards run from C0DE0001 to C0DE0200.
        const QString card = QStringLiteral("C0DE%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        // The sids run from 104001 to 104200. Dividing one by 1000 gives the class back, which the
        // award totals in addAwardTotals() rely on.
        students.append(
            QJsonObject{{QStringLiteral("sid"), kLargeClass * 1000 + i + 1},
                        {QStringLiteral("empName"), surnames.at(i % surnames.size()) +
                                                        given.at((i / surnames.size() + i) % given.size())},
                        {QStringLiteral("sex"), i % 2},
                        {QStringLiteral("imgUrl"), QString()},
                        {QStringLiteral("imageLastUpdateTime"), QString()},
                        {QStringLiteral("macs"), QJsonArray{QJsonObject{{QStringLiteral("mac"), card}}}}});
    }
    return students;
}

void addClasses(FakePlatform &platform, const QString &photoDir)
{
    // The teacher's classes, and the school's tree, name the new classes too.
    QJsonObject teacher = FakePlatform::fixtureObject(QStringLiteral("teacher_wangli.json"));
    QStringList ids, names;
    for (const DemoClass &c : kClasses) {
        ids << QString::number(c.id);
        names << QString::fromUtf8(c.name);
    }
    // Ids and names are joined in the same order, that of kClasses, so the entries of the two
    // lists match by position.
    teacher.insert(QStringLiteral("groupIds"), ids.join(QLatin1Char(',')));
    teacher.insert(QStringLiteral("groupNames"), names.join(QLatin1Char(',')));
    teacher.insert(QStringLiteral("schoolMedalGroups"), ids.join(QLatin1Char(',')));
    teacher.insert(QStringLiteral("teacherclasses"), QJsonArray::fromStringList(ids));
    platform.addAccount(QString::fromLatin1(FakePlatform::kTeacher),
                        QString::fromLatin1(FakePlatform::kPassword), teacher);
    // The login window's agent tab sends the agent's account with the classroom's class: wangli
    // acting as the agent of class 101, with the badge authority an agent needs.
    QJsonObject agent = teacher;
    // The agent is a copy of the finished teacher object and so keeps all four classes; this
    // insertion does not reach back into the teacher's account.
    agent.insert(QStringLiteral("userAgentBusinessIds"), QJsonArray{1});
    platform.addAccount(QStringLiteral("wangli_101"), QString::fromLatin1(FakePlatform::kPassword), agent);

    QJsonArray tree =
        QJsonDocument::fromJson(FakePlatform::fixture(QStringLiteral("grouplist.json"))).array();
    // QJsonObject and QJsonArray are values: school, grades, grade and classes are copies, and
    // changing one leaves the tree as it was until it is written back. The new classes go into the
    // first grade of the first school.
    QJsonObject school = tree.at(0).toObject();
    QJsonArray grades = school.value(QLatin1String("children")).toArray();
    QJsonObject grade = grades.at(0).toObject();
    QJsonArray classes = grade.value(QLatin1String("children")).toArray();
    for (int id : {kEmptyClass, kLargeClass}) {
        classes.append(QJsonObject{{QStringLiteral("id"), id},
                                   {QStringLiteral("showName"), QString::fromUtf8(className(id))},
                                   {QStringLiteral("eduCatalog"), 13},
                                   {QStringLiteral("children"), QJsonArray()}});
    }
    // Written back from the inside out: classes into grade, grade into grades, grades into school,
    // school into tree. Leaving out one step would lose the new classes.
    grade.insert(QStringLiteral("children"), classes);
    grades.replace(0, grade);
    school.insert(QStringLiteral("children"), grades);
    tree.replace(0, school);
    const QByteArray treeBody = QJsonDocument(tree).toJson(QJsonDocument::Compact);
    platform.route(
        Base::Platform, QStringLiteral("/group/list.htm"),
        [treeBody](const Request &r) {
            Reply reply;
            const QString parent = r.value(QStringLiteral("parent"));
            // A request with a parent gets that parent's own fixture. If there is no content for
            // it, or no parent was named, the whole tree is the answer.
            if (!parent.isEmpty())
                reply.body = FakePlatform::fixture(QStringLiteral("grouplist_%1.json").arg(parent));
            if (reply.body.isEmpty())
                reply.body = treeBody;
            return reply;
        },
        true);

    // Students: the fixtures' classes, none in the empty class, 200 in the large one; a student
    // with a photo in the folder gets its address.
    const QString base = platform.baseUrl();
    // Built once and captured, so the large class is the same at each request.
    const QJsonArray large = largeClassStudents();
    platform.route(
        Base::Platform, QStringLiteral("/student/list.htm"),
        [photoDir, base, large](const Request &r) {
            const int classId = r.value(QStringLiteral("groupIds")).toInt();
            QJsonArray students =
                classId == kLargeClass
                    ? large
                    : FakePlatform::fixtureObject(QStringLiteral("students_%1.json").arg(classId))
                          .value(QLatin1String("datas"))
                          .toArray();
            for (int i = 0; i < students.size(); ++i) {
                QJsonObject student = students.at(i).toObject();
                const QString sid = QString::number(student.value(QLatin1String("sid")).toInt());
                // Looked up at each request, and by sid: 101001.jpg belongs to student 101001. The
                // address given out is served by the routes registered below, one for each photo
                // in the folder at set-up.
                if (QFileInfo::exists(photoDir + QLatin1Char('/') + sid + QStringLiteral(".jpg"))) {
                    student.insert(QStringLiteral("imgUrl"),
                                   base + QStringLiteral("/demo/photo/%1.jpg").arg(sid));
                    // A fixed time, so the photo does not look changed from one request to the
                    // next.
                    student.insert(QStringLiteral("imageLastUpdateTime"),
                                   QStringLiteral("2024-01-01 08:00:00"));
                }
                // at() handed out a copy, so the changed student has to be put back.
                students.replace(i, student);
            }
            return Reply::code(
                0, QString(),
                {{QStringLiteral("total"), students.size()}, {QStringLiteral("datas"), students}});
        },
        true);
    // The route is made now, but the picture is read when it is asked for; only its path is kept
    // in the handler.
    QDirIterator photos(photoDir, {QStringLiteral("*.jpg")}, QDir::Files);
    while (photos.hasNext()) {
        const QString path = photos.next();
        platform.route(Base::Platform, QStringLiteral("/demo/photo/") + QFileInfo(path).fileName(),
                       [path](const Request &) {
                           Reply reply;
                           reply.contentType = "image/jpeg";
                           reply.body = readAll(path);
                           return reply;
                       });
    }

    // Class queries and the station's class, for all four classes.
    platform.route(Base::CmdClient, QStringLiteral("/classinfo/query.htm"), [](const Request &r) {
        // A known class is answered with one record and an unknown one with an empty list. Both
        // carry code 0, so the caller has to look at the list.
        QJsonArray datas;
        if (className(r.value(QStringLiteral("groupId")).toInt()))
            datas.append(QJsonObject{{QStringLiteral("schoolgid"), 9}});
        return Reply::code(0, QString(), {{QStringLiteral("datas"), datas}});
    });
    // Shared by the two handlers below: a class assigned through /group/assign.htm is what
    // /getgroup.htm then reports. It is kept in memory only, so a new run starts again with the
    // one station inserted here.
    auto stations = QSharedPointer<QHash<QString, int>>::create();
    stations->insert(QStringLiteral("R2208-0001"), 101);
    platform.route(Base::CmdClient, QStringLiteral("/getgroup.htm"), [stations](const Request &r) {
        // A terminal that was never assigned gives 0, and the reply then carries an empty object.
        const int groupId = stations->value(r.value(QStringLiteral("terminalId")));
        QJsonObject obj;
        if (groupId > 0) {
            obj.insert(QStringLiteral("groupId"), groupId);
            obj.insert(QStringLiteral("showName"), QString::fromUtf8(className(groupId)));
        }
        return Reply::code(0, QString(), {{QStringLiteral("obj"), obj}});
    });
    platform.route(
        Base::Platform, QStringLiteral("/group/assign.htm"),
        [stations](const Request &r) {
            // The class is checked before anything is stored, so a refused request changes no
            // station.
            const int groupId = r.value(QStringLiteral("assignGroupId")).toInt();
            if (!className(groupId))
                return Reply::code(1010, QStringLiteral("班级不存在"));
            // One request can assign several terminals, separated by commas. A terminal that
            // already has a class gets the new one in its place.
            for (const QString &terminal :
                 r.value(QStringLiteral("terminalIds")).split(QLatin1Char(','), Qt::SkipEmptyParts))
                stations->insert(terminal, groupId);
            return Reply::code(0);
        },
        true);
}

// The timetable of every class and day, around the time the demo starts: a lesson that ended ten
// minutes before, then lessons from half an hour after. The program starts in a break, so the
// class board comes up (it plays between lessons only) and a login by the timetable lasts until a
// lesson's end.
void addTimetable(FakePlatform &platform)
{
    const QTime start = QTime::currentTime();
    // Cut to the full minute, since the timetable gives its times as hours and minutes only.
    const QTime first(start.hour(), start.minute());
    struct Lesson
    {
        int fromMinutes;
        const char *course;
        const char *teacher;
    };
    // Minutes from the start, with 40 minutes to a lesson. Started at 10:05, the demo has lessons
    // at 09:15-09:55, 10:35-11:15, 11:25-12:05 and 12:15-12:55.
    const Lesson lessons[] = {{-50, "语文", "wangli"},
                              {30, "数学", "zhaoqiang"},
                              {80, "英语", "wangli"},
                              {130, "科学", "zhaoqiang"}};
    QJsonArray courses;
    int number = 1;
    for (const Lesson &l : lessons) {
        // addSecs wraps around at midnight, which the check below detects. Started at 00:20, the
        // lesson 50 minutes back begins at 23:30, later than the start, and is dropped. Started at
        // 23:00, the one 30 minutes ahead runs from 23:30 to 00:10, so its end lies before its
        // beginning and it is dropped too.
        const QTime begin = first.addSecs(l.fromMinutes * 60);
        const QTime end = begin.addSecs(40 * 60);
        // Lessons that would run over midnight are left out.
        if ((l.fromMinutes < 0) != (begin > first) && end > begin) {
            courses.append(QJsonObject{
                {QStringLiteral("id"), QString::number(200 + number)},
                {QStringLiteral("lesson"), number},
                {QStringLiteral("course"), QString::fromUtf8(l.course)},
                {QStringLiteral("userName"), QString::fromLatin1(l.teacher)},
                {QStringLiteral("classTime"), begin.toString(QStringLiteral("HH:mm")) + QLatin1Char('-') +
                                                  end.toString(QStringLiteral("HH:mm"))}});
        }
        // Counted for a dropped lesson as well, so a lesson keeps its number and its id, 201 to
        // 204, whatever the time of the start.
        ++number;
    }
    // The same lessons stand on all seven days, so the day of the week on which the demo runs
    // makes no difference.
    QJsonArray week;
    for (int day = 1; day <= 7; ++day)
        week.append(QJsonObject{{QStringLiteral("week"), day}, {QStringLiteral("courses"), courses}});
    // Made once, so the times stay tied to the moment of set-up, however long the platform runs.
    const QByteArray body =
        Reply::code(0, QString(),
                    {{QStringLiteral("datas"), QJsonObject{{QStringLiteral("timetables"), week}}}})
            .body;
    platform.route(Base::CmdClient, QStringLiteral("/timetable/class.htm"), [body](const Request &r) {
        // Signed as the platform wants it, like the sample school's.
        const int mark = r.body.lastIndexOf("sign=");
        // The signature is computed over the raw body up to "sign=": for "a=1&sign=XY" that is
        // "a=1&", and the result is compared with "XY". So the sign has to be the last field, as
        // whatever follows it would count as part of the signature. A body without one is refused
        // too.
        if (mark < 0 || Timetable::signature(r.body.left(mark), Timetable::signKey()) != r.body.mid(mark + 5))
            return Reply::code(1005, QStringLiteral("签名错误"));
        Reply reply;
        reply.body = body;
        return reply;
    });
}

// The names of the sample school's students by sid, from its class lists.
QHash<int, QString> sampleStudentNames()
{
    // Covers classes 101 and 102 only; looking up another sid gives an empty name.
    QHash<int, QString> names;
    for (const char *classId : {"101", "102"}) {
        const QJsonArray students =
            FakePlatform::fixtureObject(QStringLiteral("students_%1.json").arg(QLatin1String(classId)))
                .value(QLatin1String("datas"))
                .toArray();
        for (const QJsonValue &value : students) {
            const QJsonObject student = value.toObject();
            names.insert(student.value(QLatin1String("sid")).toInt(),
                         student.value(QLatin1String("empName")).toString());
        }
    }
    return names;
}

// Awards count: the class totals (the badge count of type 6, whose available pet points feed the
// pets) start from the sample school's, grow with every badge given in the demo and shrink again
// with each badge taken back, so a pet's points and level follow the badges of the demo.
void addAwardTotals(FakePlatform &platform)
{
    // Held by a shared pointer because the handlers for counting, issuing and undoing outlive this
    // function and must work on the same totals. QMap keeps them sorted by sid, which is also
    // their order in the reply.
    auto totals = QSharedPointer<QMap<int, QJsonObject>>::create();
    for (const QJsonValue &value : FakePlatform::fixtureObject(QStringLiteral("badgecount_class.json"))
                                       .value(QLatin1String("datas"))
                                       .toArray()) {
        const QJsonObject entry = value.toObject();
        totals->insert(entry.value(QLatin1String("sid")).toInt(), entry);
    }
    // The points of each badge given in the demo, per student and badge, the latest last: what
    // "take back the latest" takes back.
    auto given = QSharedPointer<QMap<QPair<int, int>, QList<int>>>::create();
    const QHash<int, QString> names = sampleStudentNames();
    // One badge of `points` more (sign +1) or less (-1) in the student's totals.
    const auto count = [totals, names](int sid, int points, int sign) {
        // A student without totals starts from a bare entry with sid and name. The missing numbers
        // read as 0 in add(), so the first badge creates them.
        QJsonObject entry = totals->value(
            sid, QJsonObject{{QStringLiteral("sid"), sid}, {QStringLiteral("empName"), names.value(sid)}});
        const auto add = [&entry](const char *key, int n) {
            entry.insert(QLatin1String(key), entry.value(QLatin1String(key)).toInt() + n);
        };
        // A badge of -2 points adds 1 to badgeCount and negativeBadgeCount, and -2 to
        // negativepoints, bonusPoints and availablePetPoints. Taking it back with sign -1 reverses
        // each of these, provided the same points are passed again. A badge of 0 points counts as
        // positive.
        add("badgeCount", sign);
        add(points < 0 ? "negativeBadgeCount" : "positiveBadgeCount", sign);
        add(points < 0 ? "negativepoints" : "positivepoints", sign * points);
        add("bonusPoints", sign * points);
        add("availablePetPoints", sign * points);
        totals->insert(sid, entry);
    };
    const QByteArray filtered = FakePlatform::fixture(QStringLiteral("badgecount_filtered.json"));
    platform.route(
        Base::Platform, QStringLiteral("/student/badgecount.htm"),
        [totals, filtered](const Request &r) {
            // Counts of other types come unchanged from the fixture; badges given in the demo show
            // up only in type 6.
            if (r.value(QStringLiteral("type")) != QLatin1String("6")) {
                Reply reply;
                reply.body = filtered;
                return reply;
            }
            const int classId = r.value(QStringLiteral("groupId")).toInt();
            QJsonArray datas;
            // qAsConst keeps the loop from detaching the map, which would copy it if its data were
            // shared at that moment.
            for (const QJsonObject &entry : qAsConst(*totals)) {
                // The class is read from the sid itself: 104017 / 1000 is 104. A student who has
                // no totals yet is missing from the reply.
                if (entry.value(QLatin1String("sid")).toInt() / 1000 == classId)
                    datas.append(entry);
            }
            return Reply::code(0, QString(), {{QStringLiteral("datas"), datas}});
        },
        true);
    const QByteArray issued = FakePlatform::fixture(QStringLiteral("badgeissue.json"));
    platform.route(
        Base::Platform, QStringLiteral("/badge/issue.htm"),
        [given, count, issued](const Request &r) {
            const int badgeId = r.value(QStringLiteral("badgeId")).toInt();
            const int points = r.value(QStringLiteral("bonuspoint")).toInt();
            // A missing, unreadable, zero or negative count is taken as one badge.
            const int badges = qMax(1, r.value(QStringLiteral("count")).toInt());
            // With studentIds "101001,101002", count 2 and bonuspoint 3, both students gain two
            // badges and 6 points. Each badge is also listed on its own, so that a later undo
            // takes back one badge and not the whole award.
            for (const QString &id :
                 r.value(QStringLiteral("studentIds")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const int sid = id.trimmed().toInt();
                for (int i = 0; i < badges; ++i) {
                    count(sid, points, 1);
                    (*given)[qMakePair(sid, badgeId)].append(points);
                }
            }
            // The reply is the same fixture whatever was awarded; the effect shows in the next
            // badge count.
            Reply reply;
            reply.body = issued;
            return reply;
        },
        true);
    // Taking back the latest badge of a kind comes as one group of values per student, each group
    // starting with its "studentId". Awards of the sample school's history (taken back by issue or
    // batch) were never counted here, so those leave the totals as they are.
    const QByteArray undone = FakePlatform::fixture(QStringLiteral("ok.json"));
    platform.route(
        Base::Platform, QStringLiteral("/badge/undo.htm"),
        [given, count, undone](const Request &r) {
            // The student of the group being read, or 0 outside a group. It must come before the
            // group's badgeId, since a badgeId without a student is skipped.
            int sid = 0;
            for (const QPair<QString, QString> &pair : r.pairs()) {
                if (pair.first == QLatin1String("studentId"))
                    sid = pair.second.toInt();
                if (pair.first != QLatin1String("badgeId") || sid == 0)
                    continue;
                // Creates an empty list if this badge was never given to the student in the demo;
                // nothing is then taken back.
                QList<int> &points = (*given)[qMakePair(sid, pair.second.toInt())];
                // Points of 2 and then 5 given for the same badge come back as 5 first and then 2,
                // each subtracted through count() with the value it was given with.
                if (!points.isEmpty())
                    count(sid, points.takeLast(), -1);
                // Closes the group, so a second badgeId without a new studentId before it takes
                // nothing back.
                sid = 0;
            }
            Reply reply;
            reply.body = undone;
            return reply;
        },
        true);
}

// A seat chart of class 101: its four public teams in a row of blocks, ten desks each in two
// columns of five, the team leader at the first desk.
QByteArray seatChart101()
{
    // The members keep the order of the fixture, and that order alone decides who sits at which
    // desk.
    const QJsonArray teams =
        QJsonDocument::fromJson(FakePlatform::fixture(QStringLiteral("teams_101_0.json"))).array();
    QJsonArray blocks;
    for (int i = 0; i < teams.size(); ++i) {
        const QJsonObject team = teams.at(i).toObject();
        QJsonArray desks;
        const QJsonArray members = team.value(QLatin1String("member")).toArray();
        for (int k = 0; k < members.size(); ++k) {
            const QJsonObject m = members.at(k).toObject();
            // Desks fill row by row, two to a row: member 0 sits at (0, 0), member 1 at (130, 0),
            // member 2 at (0, 70) and member 9 at (130, 280). The positions are relative to the
            // block, whose own place is set below.
            desks.append(QJsonObject{{QStringLiteral("x"), (k % 2) * 130},
                                     {QStringLiteral("y"), (k / 2) * 70},
                                     {QStringLiteral("s"), m.value(QLatin1String("sid")).toInt()},
                                     {QStringLiteral("n"), m.value(QLatin1String("studentName")).toString()},
                                     {QStringLiteral("r"), m.value(QLatin1String("role")).toInt()}});
        }
        // Blocks stand 420 apart: four teams start at x 160, 580, 1000 and 1420, all at y 200.
        blocks.append(QJsonObject{{QStringLiteral("i"), team.value(QLatin1String("id")).toInt()},
                                  {QStringLiteral("n"), team.value(QLatin1String("name")).toString()},
                                  {QStringLiteral("x"), 160 + i * 420},
                                  {QStringLiteral("y"), 200},
                                  {QStringLiteral("d"), desks}});
    }
    const QJsonObject chart{{QStringLiteral("sw"), 1920}, {QStringLiteral("gw"), 260},
                            {QStringLiteral("gh"), 350},  {QStringLiteral("dw"), 120},
                            {QStringLiteral("dh"), 60},   {QStringLiteral("gs"), blocks}};
    return QJsonDocument(chart).toJson(QJsonDocument::Compact);
}

// The version check finds an update to offer: version 1.0.1 (code 101, above the demo's 100),
// whose archive holds a note only.
void addUpdate(FakePlatform &platform)
{
    QByteArray archive;
    {
        // The inner block ends the writer and its buffer before the archive is hashed and captured
        // below; both need the finished bytes.
        QBuffer buffer(&archive);
        buffer.open(QIODevice::WriteOnly);
        QZipWriter zip(&buffer);
        zip.addFile(QStringLiteral("demo-update.txt"),
                    QByteArrayLiteral("The demo school's update 1.0.1: nothing but this note.\n"));
        // Writes the directory at the end of the zip, without which the archive could not be
        // opened.
        zip.close();
    }
    // The check goes through three addresses: /appversion.htm names the version record, the record
    // names the archive, and the archive is served from memory.
    const QString versionUrl = platform.url(Base::Platform, QStringLiteral("/demo/version.htm"));
    const QString releaseUrl = platform.url(Base::Platform, QStringLiteral("/demo/release/answer_101.zip"));
    platform.route(Base::Platform, QStringLiteral("/appversion.htm"), [versionUrl](const Request &) {
        return Reply::code(0, QString(),
                           {{QStringLiteral("obj"), QJsonObject{{QStringLiteral("url"), versionUrl}}}});
    });
    // The md5 is taken from the very bytes that the release route serves, so it still matches if
    // the note in the archive is changed.
    const QJsonObject record{
        {QStringLiteral("version_code"), 101},
        {QStringLiteral("version_name"), QStringLiteral("1.0.1")},
        {QStringLiteral("desc"), QStringLiteral("演示学校的升级：只带一个说明文件")},
        {QStringLiteral("url"), releaseUrl},
        {QStringLiteral("md5"),
         QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Md5).toHex())},
        {QStringLiteral("cdn_url"), QString()}};
    platform.route(Base::Platform, QStringLiteral("/demo/version.htm"),
                   [record](const Request &) { return Reply::json(record); });
    platform.route(Base::Platform, QStringLiteral("/demo/release/answer_101.zip"),
                   [archive](const Request &) {
                       Reply reply;
                       reply.contentType = "application/zip";
                       reply.body = archive;
                       return reply;
                   });
}

// Every file below the folder becomes a courseware file in its folder, numbered in path order.
void addCourseWare(FakePlatform &platform, const QString &folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    // QDirIterator promises no order. Sorting gives a file the same number, and so the same
    // address, in each run over the same folder.
    paths.sort();
    QByteArray list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<courseware username=\"wangli\">\n";
    // Absolute paths: a relative folder would make every file's folder relative to itself.
    const QDir root(QDir(folder).absolutePath());
    for (int n = 0; n < paths.size(); ++n) {
        const QFileInfo info(paths.at(n));
        // A file directly in the folder gives "/." here, which the list below turns into an empty
        // dir. One in the subfolder ppt gives "/ppt", listed as "/ppt/".
        const QString dir = QLatin1Char('/') + root.relativeFilePath(info.absolutePath());
        const QString route = QStringLiteral("/courseware/file/%1").arg(n + 1);
        // Folder and file names are escaped because a quote or an ampersand in them would break
        // the XML attribute.
        list += QStringLiteral("  <file dir=\"%1\" name=\"%2\" size=\"%3\" url=\"%4\"/>\n")
                    .arg((dir == QLatin1String("/.") ? QString() : dir + QLatin1Char('/')).toHtmlEscaped(),
                         info.fileName().toHtmlEscaped())
                    .arg(info.size())
                    .arg(platform.baseUrl() + route)
                    .toUtf8();
        // Only the path is captured and the file is read at each request, while its size in the
        // list dates from set-up. The files should therefore not change during a run.
        const QString path = info.filePath();
        platform.route(Base::Platform, route, [path](const Request &) {
            Reply reply;
            reply.contentType = "application/octet-stream";
            reply.body = readAll(path);
            return reply;
        });
    }
    // The trailer goes after the closing tag, outside the courseware element. The list must be
    // complete here, as the handler below captures a copy of it.
    list += "</courseware>\n" + FakePlatform::courseWareTrailer();
    platform.route(
        Base::Platform, QStringLiteral("/courseware.htm"),
        [list](const Request &) {
            Reply reply;
            reply.contentType = "text/xml;charset=UTF-8";
            reply.body = list;
            return reply;
        },
        true);
}

} // namespace

// Returns an empty string on success, or a message naming the first missing folder. The folders
// are checked before the platform is touched, so after a failure it is unchanged.
QString addDemoSchool(FakePlatform &platform, const QString &assetsDir)
{
    const QDir assets(assetsDir);
    for (const char *part : {"courseware", "board", "pets", "badges", "photos"}) {
        if (!assets.exists(QLatin1String(part)))
            return QStringLiteral("%1 has no folder %2 (made by demo-assets)")
                .arg(assetsDir, QLatin1String(part));
    }
    addClasses(platform, assets.filePath(QStringLiteral("photos")));
    addTimetable(platform);
    addAwardTotals(platform);
    addUpdate(platform);
    platform.setUserData(QStringLiteral("seat_101_0"), QString::fromUtf8(seatChart101()));
    addCourseWare(platform, assets.filePath(QStringLiteral("courseware")));

    const QDir board(assets.filePath(QStringLiteral("board")));
    // Files are registered under their bare names, and subfolders are not searched. The content is
    // read now, so later changes on disk have no effect.
    for (const QString &name : board.entryList(QDir::Files))
        platform.setBoardFile(name, readAll(board.filePath(name)));

    QHash<QString, QByteArray> pets;
    const QDir petDir(assets.filePath(QStringLiteral("pets")));
    // The key is the file name without its last extension: "cat.png" is stored as "cat" and
    // "cat.1.png" as "cat.1".
    for (const QString &name : petDir.entryList({QStringLiteral("*.png")}, QDir::Files))
        pets.insert(QFileInfo(name).completeBaseName(), readAll(petDir.filePath(name)));
    platform.setPetPictures(pets);

    const QDir badges(assets.filePath(QStringLiteral("badges")));
    // Unlike the pets, a badge keeps its extension: "star.png" is served at
    // /upload/badge/star.png, from the bytes read here.
    for (const QString &name : badges.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        const QByteArray png = readAll(badges.filePath(name));
        platform.route(Base::Platform, QStringLiteral("/upload/badge/") + name, [png](const Request &) {
            Reply reply;
            reply.contentType = "image/png";
            reply.body = png;
            return reply;
        });
    }
    return QString();
}
