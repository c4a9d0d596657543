// The cloud client's record readers, each through its real path: a logged-in client asks the
// fake platform on loopback, which answers with the input as the reply body. Covered: the class
// list, the student list (and the roster read back from the stored file), the exam paper and
// the exam records, the badge history (teacher, parent and batch lists), the pet list and pet
// configuration, the courseware list and the seat chart; the teams and their scores, the school
// configuration, the class information and group, the timetable, the app menu, the badge list,
// limits, counts, week progress and used badges, the exam list and the five question-bank calls,
// the adopted pets and a pet history, the staff id, the session, the QR login calls and the login. Every
// request must be answered. Input: byte 0 chooses the record, the rest is the reply body.
//
// Addresses in the records lead nowhere: every connection to a host other than 127.0.0.1 goes
// to a closed loopback port through a proxy that is never there, so nothing leaves the machine.

#include "fuzzkit.h"

#include "cloud/badgeapi.h"
#include "cloud/badgehistoryapi.h"
#include "cloud/classdataapi.h"
#include "shell/sessionlogin.h"
#include "cloud/coursewareapi.h"
#include "cloud/examapi.h"
#include "cloud/lessonapi.h"
#include "cloud/petapi.h"
#include "cloud/platmgr.h"
#include "cloud/qrloginapi.h"
#include "fakeplatform.h"
#include "foundation/studentdata.h"
#include "testenv.h"

#include <QApplication>
#include <QNetworkProxyFactory>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <functional>

namespace {

class LoopbackOnly : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        if (query.peerHostName() == QLatin1String("127.0.0.1"))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9)};
    }
};

struct Rig
{
    Rig()
    {
        QNetworkProxyFactory::setApplicationProxyFactory(new LoopbackOnly);
        if (!platform.listen())
            fuzzkit::fail("the fake platform could not listen", __FILE__, __LINE__);
        env.setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), platform.baseUrl());
        mgr = new PlatMgr;
        // As the shell shows them: a window for each lost session, one at a time.
        SessionLogin::follow(*mgr, [this] {
            auto *w = new QWidget;
            loginWindows.append(w);
            return w;
        });
        mgr->setReplyTimeout(std::chrono::seconds(5));
    }

    void logIn()
    {
        QSignalSpy result(mgr, &PlatMgr::login_result);
        mgr->login(QString::fromLatin1(FakePlatform::kTeacher), QString::fromLatin1(FakePlatform::kPassword));
        if (!result.wait(5000) || result.first().at(0).toInt() != 0)
            fuzzkit::fail("the sample teacher could not log in", __FILE__, __LINE__);
    }

    TestEnv env;
    FakePlatform platform;
    PlatMgr *mgr = nullptr;
    QList<QPointer<QWidget>> loginWindows;
};

// Sends the request and waits for its answer: true when the signal came.
// `sender`: the client or one of its request families.
template <typename Sender, typename Signal, typename Ask>
bool answered(Sender *sender, Signal signal, Ask ask)
{
    QSignalSpy spy(sender, signal);
    ask();
    return !spy.isEmpty() || spy.wait(6000);
}

struct Record
{
    FakePlatform::Base base;
    const char *path;
    std::function<bool(PlatMgr *)> ask;
};

const QList<Record> &records()
{
    using P = PlatMgr;
    static const QList<Record> all = {
        {FakePlatform::Platform, "/group/list.htm",
         [](P *m) {
             return answered(m->classes(), &ClassDataApi::get_group_list_result,
                             [m] { m->classes()->get_group_list(0); });
         }},
        {FakePlatform::Platform, "/student/list.htm",
         [](P *m) {
             QString path;
             QSignalSpy spy(m->classes(), &ClassDataApi::get_student_list_result);
             m->classes()->get_student_list(QStringLiteral("101"), 0, 0);
             if (spy.isEmpty() && !spy.wait(6000))
                 return false;
             if (spy.first().at(0).toInt() == 0) {
                 StudentData roster;
                 roster.loadFile(spy.first().at(1).toString());
             }
             return true;
         }},
        {FakePlatform::Platform, "/exam/exam.htm",
         [](P *m) {
             return answered(m->exams(), &ExamApi::get_exam_detail_result,
                             [m] { m->exams()->get_exam_detail(301); });
         }},
        {FakePlatform::Platform, "/exam/his/detail.htm",
         [](P *m) {
             return answered(m->exams(), &ExamApi::get_exam_his_detail_result,
                             [m] { m->exams()->get_exam_his_detail(301, 101); });
         }},
        {FakePlatform::Platform, "/teacherbadge/detaillist.htm",
         [](P *m) {
             return answered(m->badgeHistory(), &BadgeHistoryApi::get_badge_detail_list_result,
                             [m] { m->badgeHistory()->get_badge_detail_list(0, 0); });
         }},
        {FakePlatform::Platform, "/badge/parentbadge/detaillist.htm",
         [](P *m) {
             return answered(m->badgeHistory(), &BadgeHistoryApi::get_parent_badge_list_result,
                             [m] { m->badgeHistory()->get_parent_badge_list(0, 0); });
         }},
        {FakePlatform::Platform, "/teacherbadge/batch/list.htm",
         [](P *m) {
             return answered(m->badgeHistory(), &BadgeHistoryApi::get_badge_batch_list_result,
                             [m] { m->badgeHistory()->get_badge_batch_list(QStringLiteral("b1")); });
         }},
        {FakePlatform::Platform, "/school/pet/list.htm",
         [](P *m) {
             return answered(m->pets(), &PetApi::get_pet_list_result, [m] { m->pets()->get_pet_list(); });
         }},
        {FakePlatform::Platform, "/school/pet/config.htm",
         [](P *m) {
             return answered(m->pets(), &PetApi::get_pet_config_result,
                             [m] { m->pets()->get_pet_config(101); });
         }},
        {FakePlatform::Platform, "/courseware.htm",
         [](P *m) {
             QSignalSpy finished(m->courseware(), &CourseWareApi::finished_parse_courseware);
             QSignalSpy failed(m->courseware(), &CourseWareApi::error_parse_courseware);
             m->courseware()->get_my_courseware();
             return QTest::qWaitFor([&] { return !finished.isEmpty() || !failed.isEmpty(); }, 6000);
         }},
        {FakePlatform::Platform, "/user/data.htm",
         [](P *m) {
             return answered(m->classes(), &ClassDataApi::get_team_seat_result,
                             [m] { m->classes()->get_team_seat(QStringLiteral("101"), 0); });
         }},
        // Teams, team scores, school configuration, class information and the class's group.
        {FakePlatform::Platform, "/class/student/team.htm",
         [](P *m) {
             return answered(m->classes(), &ClassDataApi::get_team_result,
                             [m] { m->classes()->get_team(QStringLiteral("101"), 0); });
         }},
        {FakePlatform::Platform, "/class/student/team/bonuspointlist.htm",
         [](P *m) {
             return answered(m->classes(), &ClassDataApi::get_team_compete_result, [m] {
                 m->classes()->get_team_compete(QStringLiteral("101"), QStringLiteral("1"),
                                                QStringLiteral("2"), QStringLiteral("2026-03-02"));
             });
         }},
        {FakePlatform::Platform, "/school/config.htm",
         [](P *m) {
             return answered(m->classes(), &ClassDataApi::get_school_config_result,
                             [m] { m->classes()->get_school_config(QStringLiteral("101")); });
         }},
        {FakePlatform::CmdClient, "/classinfo/query.htm",
         [](P *m) {
             return answered(m->classes(), &ClassDataApi::query_class_info_result,
                             [m] { m->classes()->query_class_info(QStringLiteral("101")); });
         }},
        {FakePlatform::CmdClient, "/getgroup.htm",
         [](P *m) {
             return answered(m->classes(), &ClassDataApi::get_terminal_groupid_result,
                             [m] { m->classes()->get_terminal_groupid(QStringLiteral("T-1")); });
         }},
        // The timetable and the app menu.
        {FakePlatform::CmdClient, "/timetable/class.htm",
         [](P *m) {
             return answered(m->timetable(), &LessonApi::get_class_timetable_result, [m] {
                 m->timetable()->get_class_timetable(QStringLiteral("101"), QStringLiteral("2026-03-02"));
             });
         }},
        {FakePlatform::CmdClient, "/app/menu.htm",
         [](P *m) { return answered(m, &PlatMgr::get_app_menu_result, [m] { m->get_app_menu(101); }); }},
        // Badges: the list, the limits, the counts, the week's progress, the used badges.
        {FakePlatform::Platform, "/badge/list.htm",
         [](P *m) {
             return answered(m->badges(), &BadgeApi::get_badge_list_result,
                             [m] { m->badges()->get_badge_list(QStringLiteral("101")); });
         }},
        {FakePlatform::Platform, "/badgeissue/limit.htm",
         [](P *m) {
             return answered(m->badges(), &BadgeApi::get_badge_limit_result,
                             [m] { m->badges()->get_badge_limit(QStringLiteral("101")); });
         }},
        {FakePlatform::Platform, "/student/badgecount.htm",
         [](P *m) {
             return answered(m->badges(), &BadgeApi::get_badge_count_result,
                             [m] { m->badges()->get_badge_count(QStringLiteral("101")); });
         }},
        {FakePlatform::Platform, "/student/badge/weekcount.htm",
         [](P *m) {
             return answered(m->badges(), &BadgeApi::get_progress_rank_result,
                             [m] { m->badges()->get_progress_rank(QStringLiteral("101"), 5); });
         }},
        {FakePlatform::Platform, "/user/data.htm",
         [](P *m) {
             return answered(m->badges(), &BadgeApi::get_used_badge_result,
                             [m] { m->badges()->get_used_badge(12); });
         }},
        // Exam papers and the question bank.
        {FakePlatform::Platform, "/exam/list.htm",
         [](P *m) {
             return answered(m->exams(), &ExamApi::get_exam_list_result,
                             [m] { m->exams()->get_exam_list(); });
         }},
        {FakePlatform::Platform, "/tiku/basicinfo.htm",
         [](P *m) {
             return answered(m->exams(), &ExamApi::get_tiku_basicinfo_result,
                             [m] { m->exams()->get_tiku_basicinfo(); });
         }},
        {FakePlatform::Platform, "/tiku/textbooks.htm",
         [](P *m) {
             return answered(m->exams(), &ExamApi::get_tiku_textbooks_result,
                             [m] { m->exams()->get_tiku_textbooks(2, 3); });
         }},
        {FakePlatform::Platform, "/tiku/exam/list.htm",
         [](P *m) {
             return answered(m->exams(), &ExamApi::get_tiku_exam_list_result,
                             [m] { m->exams()->get_tiku_exam_list(1, 20, 0, 2, 3, 4, -1, -1); });
         }},
        {FakePlatform::Platform, "/tiku/exam/detail.htm",
         [](P *m) {
             return answered(m->exams(), &ExamApi::get_tiku_exam_detail_result,
                             [m] { m->exams()->get_tiku_exam_detail(8001); });
         }},
        {FakePlatform::Platform, "/tiku/exam/his/detail.htm",
         [](P *m) {
             return answered(m->exams(), &ExamApi::get_tiku_exam_his_detail_result,
                             [m] { m->exams()->get_tiku_exam_his_detail(8001, 101); });
         }},
        // The pets the class adopted.
        {FakePlatform::Platform, "/school/pet/bysid/adopt/list.htm",
         [](P *m) {
             return answered(m->pets(), &PetApi::get_pet_adopt_list_result,
                             [m] { m->pets()->get_pet_adopt_list(101); });
         }},
        {FakePlatform::Platform, "/school/pet/adopt/list.htm",
         [](P *m) {
             return answered(m->pets(), &PetApi::get_pet_history_result,
                             [m] { m->pets()->get_pet_history(1); });
         }},
        // The teacher's staff id, the session, the QR login and the login itself.
        {FakePlatform::Platform, "/staff/info.htm",
         [](P *m) { return answered(m, &PlatMgr::get_teacher_id_result, [m] { m->get_teacher_id(); }); }},
        {FakePlatform::Platform, "/session.htm",
         [](P *m) { return answered(m, &PlatMgr::heartbeat_result, [m] { m->heartbeat(); }); }},
        {FakePlatform::Cmd, "/createkey.htm",
         [](P *m) {
             return answered(m->qrLogin(), &QrLoginApi::create_key_result,
                             [m] { m->qrLogin()->create_key(); });
         }},
        {FakePlatform::Cmd, "/getqrcode.htm",
         [](P *m) {
             return answered(m->qrLogin(), &QrLoginApi::get_qrcode_result,
                             [m] { m->qrLogin()->get_qrcode(QStringLiteral("k1")); });
         }},
        {FakePlatform::Cmd, "/scankey.htm",
         [](P *m) {
             return answered(m->qrLogin(), &QrLoginApi::scan_key_result,
                             [m] { m->qrLogin()->scan_key(QStringLiteral("k1")); });
         }},
        {FakePlatform::Platform, "/authen.htm",
         [](P *m) {
             return answered(m, &PlatMgr::login_result, [m] {
                 m->login(QString::fromLatin1(FakePlatform::kTeacher),
                          QString::fromLatin1(FakePlatform::kPassword));
             });
         }},
    };
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application<QApplication>();
    static Rig *rig = new Rig;
    if (size < 1)
        return 0;
    if (!rig->mgr->loggedIn())
        rig->logIn();
    const Record &record = records().at(data[0] % records().size());
    QByteArray body(reinterpret_cast<const char *>(data + 1), int(size - 1));
    // The courseware list comes with a trailer the client cuts off before reading the list.
    if (qstrcmp(record.path, "/courseware.htm") == 0)
        body += FakePlatform::courseWareTrailer();
    rig->platform.setBody(record.base, QString::fromLatin1(record.path), body);
    // An answer that never comes leaves its window waiting for ever.
    FUZZ_CHECK(record.ask(rig->mgr));
    rig->platform.clearFaults();
    for (const QPointer<QWidget> &w : qAsConst(rig->loginWindows))
        delete w.data();
    rig->loginWindows.clear();
    return 0;
}
