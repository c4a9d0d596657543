// The phone's command routes over real loopback sockets: what each request emits, logs and
// answers, the file paths it may name, the pointer it moves, and the server on its own thread.
#include "foundation/datadir.h"
#include "logcapture.h"
#include "loopback.h"
#include "rawhttpclient.h"
#include "recordinginput.h"
#include "remote/msgserver.h"
#include "shell/featureservices.h"
#include "signalrecorder.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

using PhoneRequest::form;
using PhoneRequest::get;
using PhoneRequest::pct;

// Creates the missing parent folders first, because QFile::open does not make directories. The
// result is true when the file opened and the full byte count was written; a failed write returns
// -1 and so fails the comparison. An empty array writes 0 of 0 bytes and succeeds, which is how
// empty.png is made.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Strings of the expected arguments name the data directory as "<data>".
QVariantList withDataDir(QVariantList args, const QString &dataDir)
{
    // The list was taken by value, so the edits stay in this copy. Numbers and flags are skipped,
    // so an expected int or bool is not turned into text: {"<data>/a", 7} becomes the real path
    // followed by the number 7.
    for (QVariant &arg : args) {
        if (arg.type() == QVariant::String)
            arg = arg.toString().replace(QLatin1String("<data>"), dataDir);
    }
    return args;
}

// Renders emissions as readable text for a failed check, for example "play(/tmp/x/a.pptx, ppt);
// close(/tmp/x/a.png)". An empty list gives an empty string.
QString describe(const QList<SignalRecorder::Emission> &emissions)
{
    QStringList out;
    for (const SignalRecorder::Emission &emission : emissions) {
        QStringList args;
        for (const QVariant &arg : emission.args)
            args << arg.toString();
        out << QString::fromLatin1(emission.name) + QLatin1Char('(') + args.join(QStringLiteral(", ")) +
                   QLatin1Char(')');
    }
    return out.join(QStringLiteral("; "));
}

// Counts the sends that are inside the input stand-in at the same time.
class OverlapProbe : public RecordingInput
{
public:
    // Both counters are atomic because sends may arrive from several handler threads, and the
    // probe must count them without adding a lock that would itself keep the callers apart.
    std::atomic_int inside{0};
    std::atomic_int most{0};

    void sendPointer(const QVector<SyntheticInput::PointerEvent> &events) override
    {
        // The pre-increment returns the new count in one atomic step: a lone sender sees 1, and a
        // second one that enters before the first has left sees 2.
        const int now = ++inside;
        int seen = most.load();
        // Raises the maximum without a lock. When the exchange fails, seen is reloaded with the
        // current value and the condition is tested again. With now = 2 and seen = 1, another
        // thread storing 3 first makes the exchange fail, seen becomes 3, and the loop ends with
        // the larger value kept.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        // Long enough for another handler to arrive while this one is inside.
        QThread::msleep(2);
        // The recording happens while this call is still counted as inside, so a second send that
        // overlaps the recording shows up in the maximum as well.
        RecordingInput::sendPointer(events);
        --inside;
    }
};

} // namespace

// Most tests share one server, started on a loopback port by initTestCase and torn down by
// cleanupTestCase. A test sends raw HTTP through exchange(), then compares the reply, the signals
// collected by the recorder and, where it matters, the captured log or the recorded pointer sends.
// Emissions pile up in the one recorder, so they are drained before each test row.
// startsOnItsOwnThread builds a second server with its own recorder and thread.
class TestMsgServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> mEnv;
    // A folder apart from the data directory. Links inside the upload folders point here, so that
    // a name which looks harmless resolves to a file outside.
    QTemporaryDir mOutside;
    std::unique_ptr<MsgServer> mServer;
    // A QPointer turns null when its object is destroyed, which lets cleanupTestCase check that
    // the server is really gone after the reset.
    QPointer<MsgServer> mServerWatch;
    std::unique_ptr<SignalRecorder> mRecorder;
    // Stays 0 until the server has been started; exchange() depends on it, so it cannot be used
    // before initTestCase has got that far.
    quint16 mPort = 0;

    QString data() const { return mEnv->dataDir(); }
    QByteArray exchange(const QByteArray &request) { return RawHttpClient::exchange(mPort, request); }

    // The emissions that the requests so far have caused: each route emits before it replies, so
    // everything is already posted once the reply is in.
    QList<SignalRecorder::Emission> emitted()
    {
        // Posted emissions have to be delivered before the list is taken, or the last ones would
        // turn up in the next call. Taking empties the list, so a call returns what arrived since
        // the previous one, and a test may call this just to discard what came before.
        SignalRecorder::deliverPosted();
        return mRecorder->take();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The environment comes first because data() reads from it. The comparison makes sure that
        // the program's data directory singleton points at the same folder; otherwise the files
        // below would be written where the server does not look.
        mEnv = std::make_unique<TestEnv>();
        QCOMPARE(DataDir::instance()->path, data());
        // The content is 2 letters, 2 escaped bytes and 6 letters, 10 bytes in all, and fileSize
        // expects exactly that number. The character after an \x escape must not be a hex digit,
        // or the compiler would read it as part of the escape.
        QVERIFY(writeFile(data() + QStringLiteral("/files/ppt/lesson.pptx"), "PK\x03\x04slides"));
        QVERIFY(writeFile(data() + QStringLiteral("/files/pic/empty.png"), QByteArray()));
        // This file and the exam paper really exist, so a 404 from /fileSize for them comes from
        // the rule about folders and not from a missing file.
        QVERIFY(writeFile(data() + QStringLiteral("/settings.ini"), "[screen]\nwidth=1920\n"));
        QVERIFY(writeFile(data() + QStringLiteral("/exam/paper.html"), "<p>1</p>"));
        QVERIFY(writeFile(mOutside.path() + QStringLiteral("/secret.pptx"), "outside the data directory"));
        // The two links have names below /files and contain no parent segment, so the text of the
        // name gives nothing away. They can be refused only by looking at where the path really
        // leads.
        QVERIFY(QFile::link(mOutside.path(), data() + QStringLiteral("/files/out")));
        QVERIFY(QFile::link(mOutside.path() + QStringLiteral("/secret.pptx"),
                            data() + QStringLiteral("/files/link.pptx")));

        mServer = std::make_unique<MsgServer>(FeatureServices::ofProgram().gate);
        mServerWatch = mServer.get();
        QVERIFY(mServerWatch);
        // The recorder is attached before the server starts, because the port announcements
        // checked below are emitted during the start.
        mRecorder = std::make_unique<SignalRecorder>(mServer.get());
        mPort = startOnLoopback(*mServer);
        QVERIFY(mPort != 0);
        // The ports announced during the start, the bound one last.
        const QList<SignalRecorder::Emission> start = emitted();
        // Checked before last() is called, since last() on an empty list is not allowed.
        QVERIFY(!start.isEmpty());
        QCOMPARE(start.last().name, QByteArray("server_port"));
        QCOMPARE(start.last().args, QVariantList{int(mPort)});
    }
    void cleanupTestCase()
    {
        // The server goes first, while the recorder attached to it and the data directory it works
        // in still exist. The environment is released last for the same reason.
        mServer.reset();
        QVERIFY(!mServerWatch);
        mRecorder.reset();
        mEnv.reset();
    }
    // Runs before every test function and every data row. It throws away emissions left by the row
    // before, so that one failing row does not make the next one fail too.
    void init() { emitted(); }

    // Every route: the request, the one signal it emits (none when the name is empty) with its
    // arguments, and its log line.
    void routes_data()
    {
        // An empty signal means that nothing may be emitted, while an empty logLine means that the
        // log is not checked for that row, not that nothing is logged.
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("logLine");
        const QString students =
            QStringLiteral("[{\"sid\":1,\"answer\":\"A\"},{\"sid\":2,\"answer\":\"B\"}]");
        const QString teams = QStringLiteral("[{\"teamId\":3,\"teamName\":\"第一组\"}]");

        // "%252F" is an escaped "%2F": the normal form decoding turns it into "%2F", and this
        // route hands that on as it is. The play row with escaped slashes expects a second step
        // that makes it "/", so the two must not be merged into one rule.
        QTest::newRow("student list form: value unchanged")
            << form("/Info/students", "filename=%252Ffiles%252Fclass.json") << QByteArray("students_info")
            << QVariantList{"%2Ffiles%2Fclass.json"} << QString();
        QTest::newRow("upload folder with a form body")
            << form("/files/ppt", "a=1") << QByteArray() << QVariantList() << QString();
        QTest::newRow("stop") << get("/stop") << QByteArray() << QVariantList() << "recv stop";
        QTest::newRow("heartbeat") << get("/heartbeat?type=active") << QByteArray("heartbeat")
                                   << QVariantList{"active"} << QString();
        // "4x" starts with a digit but is not a number as a whole, so the id is refused instead of
        // being read as 4. The refusal is a 400 reply and no install signal.
        QTest::newRow("install: an id that is no number")
            << get("/install?name=a&groupId=4x") << QByteArray() << QVariantList()
            << "/install refused: \"4x\" is no class id";
        QTest::newRow("install: no id") << get("/install?name=a") << QByteArray() << QVariantList() << QString();
        QTest::newRow("install") << get("/install?name=" + pct("三年级一班") + "&groupId=42")
                                 << QByteArray("install") << QVariantList{"三年级一班", "42"}
                                 << "install name: 三年级一班 groupId: 42";
        // The filename is taken relative to the data directory, although it starts with a slash.
        // The signal carries the path first and the type second, the reverse of the query.
        QTest::newRow("play") << get("/play?type=ppt&filename=/files/ppt/lesson.pptx") << QByteArray("play")
                              << QVariantList{"<data>/files/ppt/lesson.pptx", "ppt"} << QString();
        QTest::newRow("play: escaped slashes")
            << get("/play?type=ppt&filename=%252Ffiles%252Fppt%252Fa.pptx") << QByteArray("play")
            << QVariantList{"<data>/files/ppt/a.pptx", "ppt"} << QString();
        // A peer names only files of the upload folders: nothing else is shown.
        QTest::newRow("play without filename: nothing")
            << get("/play?type=ppt") << QByteArray() << QVariantList() << QString();
        QTest::newRow("play: the program's settings")
            << get("/play?type=play&filename=/settings.ini") << QByteArray() << QVariantList()
            << "/play: filename \"/settings.ini\" refused (not a file of the upload folders)";
        QTest::newRow("play: a file of the exam folder")
            << get("/play?type=play&filename=/exam/a.html") << QByteArray() << QVariantList() << QString();
        QTest::newRow("play: a file beside the upload folders")
            << get("/play?type=play&filename=/Info/a.txt") << QByteArray() << QVariantList() << QString();
        // The name lies below /files but ends at a folder, so there is no file to show.
        QTest::newRow("play: an upload folder itself")
            << get("/play?type=play&filename=/files/ppt/") << QByteArray() << QVariantList() << QString();
        // Refused for the ".." segment itself, and the log gives that as the reason, not the
        // folder rule used for /settings.ini.
        QTest::newRow("play: parent segment")
            << get("/play?type=ppt&filename=/files/../../etc/passwd") << QByteArray() << QVariantList()
            << "/play: filename \"/files/../../etc/passwd\" refused (a \"..\" "
               "segment)";
        QTest::newRow("play: escaped parent segment")
            << get("/play?filename=%252F..%252Fsecret.pptx") << QByteArray() << QVariantList() << QString();
        // The value is appended directly to the data directory. Without its leading slash,
        // "files/ppt/lesson.pptx" after "/tmp/x" would give "/tmp/xfiles/ppt/lesson.pptx", a
        // neighbour of the data directory and not something inside it.
        QTest::newRow("play: no leading slash names a sibling")
            << get("/play?filename=files/ppt/lesson.pptx") << QByteArray() << QVariantList() << QString();
        QTest::newRow("play: through a linked folder")
            << get("/play?filename=/files/out/secret.pptx") << QByteArray() << QVariantList() << QString();
        QTest::newRow("play: a link to a file outside")
            << get("/play?filename=/files/link.pptx") << QByteArray() << QVariantList() << QString();
        QTest::newRow("close") << get("/close?filename=/files/pic/a.png") << QByteArray("close")
                               << QVariantList{"<data>/files/pic/a.png"} << QString();
        QTest::newRow("close: parent segment")
            << get("/close?filename=/..") << QByteArray() << QVariantList() << QString();
        QTest::newRow("scroll") << get("/scroll?filename=/files/pdf/b.pdf&type=down") << QByteArray("scroll")
                                << QVariantList{"<data>/files/pdf/b.pdf", "down"} << QString();
        QTest::newRow("zoom") << get("/zoom?filename=/files/pdf/b.pdf&type=in") << QByteArray("zoom")
                              << QVariantList{"<data>/files/pdf/b.pdf", "in"} << QString();
        QTest::newRow("test_start") << get("/test_start?type=single") << QByteArray("test_start")
                                    << QVariantList{"single"} << "/test_start type: single";
        // Besides the parsed number the signal carries a second argument, which is 1 in both of
        // these rows although the request does not name it.
        QTest::newRow("test_report") << get("/test_report?respondents=12") << QByteArray("test_report")
                                     << QVariantList{12, 1} << "/test_report respondents: 12";
        // Text that is no number is read as 0 and the signal still goes out, unlike the class id
        // of /install, where such a value is refused. The log shows the parsed 0 and not the "abc"
        // that was sent.
        QTest::newRow("test_report: no number")
            << get("/test_report?respondents=abc") << QByteArray("test_report") << QVariantList{0, 1}
            << "/test_report respondents: 0";
        QTest::newRow("IQA_exit") << get("/IQA_exit") << QByteArray("IQA_exit") << QVariantList()
                                  << "/IQA_exit";
        QTest::newRow("leave_test") << get("/leave_test") << QByteArray("leave_test") << QVariantList()
                                    << "/leave_test";
        // The answers are the third argument of the signal, but the log puts them after a line
        // break, behind the five short fields. The JSON is percent-escaped in the form because its
        // own characters would disturb the parsing of the fields.
        QTest::newRow("iqa_result") << form("/iqa_result",
                                            "uploadTime=1700000000&rightAnswer=A&studentAnswerInfo=" +
                                                pct(students) + "&question_type=1&show_type=bar&show_list=1")
                                    << QByteArray("iqa_result")
                                    << QVariantList{"1700000000", "A", students, "1", "bar", "1"}
                                    << "/iqa_result: 1700000000 A 1 bar 1\n" + students;
        QTest::newRow("show_result_view")
            << get("/show_result_view?result=bar") << QByteArray("show_result_view") << QVariantList{"bar"}
            << "/show_result_view : bar";
        QTest::newRow("show_result_list")
            << get("/show_result_list?result=A") << QByteArray("show_result_list") << QVariantList{"A"}
            << "/show_result_list : A";
        QTest::newRow("close_result_list") << get("/close_result_list") << QByteArray("close_result_list")
                                           << QVariantList() << "/close_result_list";
        // A missing type becomes "manual", both in the signal and in the log.
        QTest::newRow("group_info without type")
            << form("/group_info", "teamInfos=" + pct(teams)) << QByteArray("group_info")
            << QVariantList{teams, "manual"} << "/group_info type: manual\n" + teams;
        QTest::newRow("group_info with type")
            << form("/group_info", "teamInfos=" + pct(teams) + "&type=auto") << QByteArray("group_info")
            << QVariantList{teams, "auto"} << "/group_info type: auto\n" + teams;
        // The signal's order is team, rank, total, current, so 20 comes before 5 although the form
        // sends the current score first. Both scores are ints, so swapping them would compile
        // without complaint. A hasCompleted of 2 counts as true, and rank and current score are
        // not part of the log line.
        QTest::newRow("group_result: total before current")
            << form("/group_result", "teamId=3&rank=1&currentScore=5&totalScore=20&hasCompleted=2&type=x")
            << QByteArray("group_result") << QVariantList{3, 1, 20, 5, true, "x"}
            << "/group_result 3 20 true x";
        // Missing numbers become 0 and a missing type becomes an empty string, which is why the
        // expected log line ends with a blank.
        QTest::newRow("group_result: not completed")
            << form("/group_result", "teamId=4&hasCompleted=0") << QByteArray("group_result")
            << QVariantList{4, 0, 0, 0, false, ""} << "/group_result 4 0 false ";
        QTest::newRow("group_exit") << get("/group_exit") << QByteArray("group_exit") << QVariantList()
                                    << "/group_exit";
        QTest::newRow("hide_group_info") << get("/hide_group_info") << QByteArray("hide_group_info")
                                         << QVariantList() << "/hide_group_info";
        QTest::newRow("set_all_visible true")
            << get("/set_all_visible?visible=true") << QByteArray("set_all_visible") << QVariantList{true}
            << "/set_all_visible : true";
        // Here only the exact word "true" in lower case counts, so "TRUE" gives false.
        // /show_exam_button below accepts "TRUE"; the two routes differ on purpose in this table,
        // so a shared helper for flags would break one of the rows.
        QTest::newRow("set_all_visible TRUE is exact")
            << get("/set_all_visible?visible=TRUE") << QByteArray("set_all_visible") << QVariantList{false}
            << "/set_all_visible : TRUE";
        // All eight values are passed on as text, numbers included. The student ids stay one
        // string with their commas and are not split into a list.
        QTest::newRow("badge issue: eight texts")
            << form("/badge/issue.htm",
                    "badgeId=17&bonuspoint=2&count=1&origin=phone&remark=" + pct("认真听讲") +
                        "&resId=5&studentIds=101,102,103&title=" + pct("小红花"))
            << QByteArray("badge_issue")
            << QVariantList{"17", "2", "1", "phone", "认真听讲", "5", "101,102,103", "小红花"}
            << "/badge/issue.htm 17 2 1 phone 认真听讲 5 101,102,103 小红花";
        // An exam paper may come from /exam, a folder that /play refuses. The signal's order is
        // path, question id, type, time; resourseType appears in the log line but is not handed
        // on. The log shows the filename as sent, after unescaping, without the data directory.
        QTest::newRow("examination: escaped slashes")
            << get("/examination?question_id=7&question_type=single&time=30&resourseType=2"
                   "&filename=%252Fexam%252Fa.html")
            << QByteArray("examination") << QVariantList{"<data>/exam/a.html", 7, "single", 30}
            << "/examination: /exam/a.html 7 single 30 2";
        // A web paper is not prefixed with the data directory. The question type is missing, so
        // the log line has two blanks in a row after the 8, with the empty type between them, and
        // then the two missing numbers as 0.
        QTest::newRow("examination: a web paper passes unchanged")
            << get("/examination?question_id=8&filename=http://paper.example/q/8.html")
            << QByteArray("examination") << QVariantList{"http://paper.example/q/8.html", 8, "", 0}
            << "/examination: http://paper.example/q/8.html 8  0 0";
        QTest::newRow("examination: an upload")
            << get("/examination?question_id=3&filename=/files/ppt/a.pptx") << QByteArray("examination")
            << QVariantList{"<data>/files/ppt/a.pptx", 3, "", 0} << "/examination: /files/ppt/a.pptx 3  0 0";
        QTest::newRow("examination: the program's answers")
            << get("/examination?question_id=3&filename=/answer.ini") << QByteArray() << QVariantList()
            << "/examination: filename \"/answer.ini\" refused (not a file of the upload folders)";
        // The usual log line is expected even though the name is refused and no signal follows, so
        // the request is logged whether or not it is carried out.
        QTest::newRow("examination: parent segment")
            << get("/examination?question_id=9&filename=/exam/../../x") << QByteArray() << QVariantList()
            << "/examination: /exam/../../x 9  0 0";
        QTest::newRow("examination_end")
            << get("/examination_end?type=paper") << QByteArray("examination_end") << QVariantList{"paper"}
            << "/examination_end";
        QTest::newRow("playtext") << get("/playtext?content=" + pct("请大家安静")) << QByteArray("playtext")
                                  << QVariantList{"请大家安静"} << "/playtext: 请大家安静";
        // A phone's text stays on its own log line: a line end in it cannot start a forged one.
        QTest::newRow("playtext: a line end in the text")
            << get("/playtext?content=a%0A%5Bfake%5D%20line") << QByteArray("playtext")
            << QVariantList{"a\n[fake] line"} << "/playtext: a\\x0a[fake] line";
        // Carriage return and line feed are each written as a visible escape in the log, while the
        // signal still carries the two real characters. The escaping belongs to logging alone.
        QTest::newRow("show_result_view: a line end in the text")
            << get("/show_result_view?result=x%0D%0Ay") << QByteArray("show_result_view")
            << QVariantList{"x\r\ny"} << "/show_result_view : x\\x0d\\x0ay";
        // The second unescaping of "%2F" also reaches plain text and not just file names, so a
        // text that should contain a literal "%2F" arrives with a slash.
        QTest::newRow("playtext: escaped slash in a text")
            << get("/playtext?content=1%252F2") << QByteArray("playtext") << QVariantList{"1/2"}
            << "/playtext: 1/2";
        QTest::newRow("exit_interactive") << get("/exit_interactive") << QByteArray("exit_interactive")
                                          << QVariantList() << "/exit_interactive";
        QTest::newRow("close_all") << get("/close_all") << QByteArray("close_all") << QVariantList()
                                   << "/close_all";
        QTest::newRow("change_volume") << get("/change_volume?type=up") << QByteArray("change_volume")
                                       << QVariantList{"up"} << QString();
        QTest::newRow("fullscreen enter")
            << get("/set_fullscreen_mode?action=enter") << QByteArray("set_fullscreen_mode")
            << QVariantList{true} << "/set_fullscreen_mode : enter";
        QTest::newRow("fullscreen exit")
            << get("/set_fullscreen_mode?action=exit") << QByteArray("set_fullscreen_mode")
            << QVariantList{false} << "/set_fullscreen_mode : exit";
        // No log line is expected here because this request carries a password;
        // userLoginLeavesNoPasswordInTheLog checks what the log may contain.
        QTest::newRow("user_login") << form("/user_login", "userName=wangli&userPasswd=S3cret")
                                    << QByteArray("user_login") << QVariantList{"wangli", "S3cret"}
                                    << QString();
        QTest::newRow("exam_from_ppt") << get("/exam_from_ppt?key=k1") << QByteArray("exam_from_ppt")
                                       << QVariantList{"k1"} << "/exam_from_ppt : k1";
        QTest::newRow("show_exam_button TRUE in any case")
            << get("/show_exam_button?need_show=TRUE") << QByteArray("show_exam_button") << QVariantList{true}
            << "/show_exam_button : TRUE";
        QTest::newRow("show_exam_button other word")
            << get("/show_exam_button?need_show=yes") << QByteArray("show_exam_button") << QVariantList{false}
            << "/show_exam_button : yes";
        QTest::newRow("mouse scroll") << get("/mouse?type=scroll&y=-3") << QByteArray("mouse_scroll")
                                      << QVariantList{0, -3} << QString();
        // The route reacts to POST, so the same path by GET must emit nothing.
        QTest::newRow("a POST route read by GET")
            << get("/group_result?teamId=3") << QByteArray() << QVariantList() << QString();
    }
    void routes()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, signal);
        QFETCH(QVariantList, args);
        QFETCH(QString, logLine);
        RecordingInput input;
        LogCapture log;
        const QByteArray reply = exchange(request);
        // Cuts the target out of the request line: from "GET /stop HTTP/1.1" it takes what lies
        // between the first and the second blank, "/stop". The echo check that follows looks at
        // the body and not at the status; the 404 and 400 forms are accepted only for rows that
        // expect no signal.
        const QString target = QString::fromLatin1(request.mid(request.indexOf(' ') + 1).split(' ').first());
        // A refused file name is answered 404; everything else echoes the request.
        QVERIFY2(reply.contains("\r\n\r\nurl:" + target.toLatin1() + "\nbody:") ||
                     (signal.isEmpty() && reply.startsWith("HTTP/1.1 404 ") && reply.endsWith("no such file")) ||
                     (signal.isEmpty() && reply.startsWith("HTTP/1.1 400 ") && reply.endsWith("no class id")),
                 reply.constData());
        const QList<SignalRecorder::Emission> got = emitted();
        if (signal.isEmpty()) {
            QVERIFY2(got.isEmpty(), qPrintable(describe(got)));
        } else {
            // The count is checked before first() is used, and it also catches a route that emits
            // its signal twice.
            QVERIFY2(got.size() == 1, qPrintable(describe(got)));
            QCOMPARE(got.first().name, signal);
            QCOMPARE(got.first().args, withDataDir(args, data()));
        }
        if (!logLine.isEmpty())
            QVERIFY2(log.contains(logLine), qPrintable(log.lines().join(QLatin1Char('|'))));
        QCOMPARE(input.sends(), 0);
    }

    // A file to show that is not there (removed, or never uploaded) is answered as a failure and
    // nothing is shown; one that is there is shown.
    void playOfAFileThatIsGoneFails()
    {
        // Uses a video folder of its own, so the files that the other tests count on are left
        // alone.
        const QString folder = data() + QStringLiteral("/files/video");
        QVERIFY(QDir().mkpath(folder));
        QFile here(folder + QStringLiteral("/here.mp4"));
        QVERIFY(here.open(QIODevice::WriteOnly) && here.write("mp4") == 3);
        // Closing flushes the buffered bytes, so the server finds the complete file when it looks
        // for it.
        here.close();
        // Clears the recorder, so that the empty list expected after the failed request and the
        // single emission after the good one belong to these two requests.
        emitted();
        QByteArray reply = exchange(get("/play?type=play&filename=/files/video/gone.mp4"));
        QVERIFY2(reply.startsWith("HTTP/1.1 404"), reply.constData());
        QVERIFY(emitted().isEmpty());
        reply = exchange(get("/play?type=play&filename=/files/video/here.mp4"));
        QVERIFY2(reply.startsWith("HTTP/1.1 200"), reply.constData());
        QCOMPARE(emitted().size(), 1);
        QVERIFY(here.remove());
    }

    // Every heartbeat is answered, but a burst of one type is emitted once: a change of type goes
    // through at once, and so does the same type once the burst is over.
    void heartbeatBurstsAreEmittedOnce()
    {
        // One connection carries all 22 requests, sent in a single piece. That keeps the 20 equal
        // ones close together in time and makes the replies come back in request order, so they
        // can be read one after another.
        RawHttpClient client;
        QVERIFY(client.connectTo(mPort));
        QByteArray requests;
        for (int i = 0; i < 20; ++i)
            requests += get("/heartbeat?type=burst");
        requests += get("/heartbeat?type=other") + get("/heartbeat?type=burst");
        client.send(requests);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(client.readReply(), expectedTextReply(200, "url:/heartbeat?type=burst\nbody:"));
        QCOMPARE(client.readReply(), expectedTextReply(200, "url:/heartbeat?type=other\nbody:"));
        QCOMPARE(client.readReply(), expectedTextReply(200, "url:/heartbeat?type=burst\nbody:"));
        QList<SignalRecorder::Emission> got = emitted();
        QStringList types;
        // value(0) gives an empty variant when an emission has no argument, so a wrong emission
        // ends in a failed comparison and not in an out-of-range access.
        for (const SignalRecorder::Emission &emission : got) {
            QCOMPARE(emission.name, QByteArray("heartbeat"));
            types << emission.args.value(0).toString();
        }
        // The 20 are parsed from one read; only a stall of the host past the window could let a
        // second one through.
        QVERIFY2(types.size() == 3 || types.size() == 4, qPrintable(types.join(QLatin1Char(' '))));
        // The normal result is "burst other burst": the 20 collapse into one, then both changes of
        // type pass. With one repeat let through it is "burst burst other burst". In both cases
        // the last two entries are the same, so they can be compared exactly.
        QCOMPARE(types.mid(types.size() - 2), (QStringList{"other", "burst"}));
        QCOMPARE(QSet<QString>(types.cbegin(), types.cend()), (QSet<QString>{"burst", "other"}));

        // The type emitted last was "burst" too, so this request can pass only because the window
        // is over. The extra 50 ms keep the test from landing on its very edge.
        QThread::msleep(MsgServer::kHeartbeatRepeatMs + 50);
        QCOMPARE(exchange(get("/heartbeat?type=burst")),
                 expectedTextReply(200, "url:/heartbeat?type=burst\nbody:"));
        got = emitted();
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().args, QVariantList{"burst"});
    }

    void fileSize_data()
    {
        QTest::addColumn<QByteArray>("filename");
        QTest::addColumn<QByteArray>("size");
        // 404 for a name a peer may not ask about (the size still 0, as the phone reads it).
        QTest::addColumn<int>("status");
        // The status tells a refusal from a plain absence: an upload that is missing, or a folder,
        // is answered 200 with size 0, while a name that may not be asked about gets 404 with the
        // same 0.
        QTest::newRow("a file") << QByteArray("/files/ppt/lesson.pptx") << QByteArray("10") << 200;
        QTest::newRow("escaped slashes")
            << QByteArray("%252Ffiles%252Fppt%252Flesson.pptx") << QByteArray("10") << 200;
        QTest::newRow("an empty file") << QByteArray("/files/pic/empty.png") << QByteArray("0") << 200;
        QTest::newRow("a folder") << QByteArray("/files/ppt") << QByteArray("0") << 200;
        QTest::newRow("no filename: the data directory") << QByteArray() << QByteArray("0") << 404;
        QTest::newRow("missing") << QByteArray("/files/ppt/none.pptx") << QByteArray("0") << 200;
        // Resolved, this name would lead back to the real lesson.pptx of 10 bytes. It is refused
        // all the same, because a parent segment is not accepted even when the path ends up inside
        // the upload folders.
        QTest::newRow("parent segment") << QByteArray("/files/../files/ppt/lesson.pptx") << QByteArray("0") << 404;
        QTest::newRow("a link to a file outside") << QByteArray("/files/link.pptx") << QByteArray("0") << 404;
        QTest::newRow("through a linked folder") << QByteArray("/files/out/secret.pptx") << QByteArray("0") << 404;
        // Only the upload folders' files: the program's own files are not measured for a peer.
        QTest::newRow("a file of the program") << QByteArray("/settings.ini") << QByteArray("0") << 404;
        QTest::newRow("a file of the exam folder") << QByteArray("/exam/paper.html") << QByteArray("0") << 404;
        QTest::newRow("the upload ledger") << QByteArray("/phone_uploads.ledger") << QByteArray("0") << 404;
    }
    void fileSize()
    {
        QFETCH(QByteArray, filename);
        QFETCH(QByteArray, size);
        QFETCH(int, status);
        // An empty filename leaves out the whole query, so that row tests a missing parameter and
        // not an empty one.
        const QByteArray target = filename.isEmpty() ? "/fileSize" : "/fileSize?filename=" + filename;
        LogCapture log;
        // The reply is compared byte for byte, including the blanks inside the braces and the size
        // as a bare number without quotes.
        QCOMPARE(exchange(get(target)), expectedTextReply(status, "{ \"size\":" + size + " }"));
        QVERIFY(log.contains(QStringLiteral("size: ") + QString::fromLatin1(size)));
        QVERIFY(emitted().isEmpty());
    }

    void cannedReplies_data()
    {
        QTest::addColumn<QByteArray>("route");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("logLine");
        // The expected reply is written out in full and compared as bytes, so the order of the
        // fields, the spacing and the "(ZYK)" tag all count. Adjacent literals are joined by the
        // compiler, so where a piece is split has no effect on the text.
        const QByteArray textbooks =
            "{\"code\":0,\"exception\":\"\",\"id\":0,\"msg\":\"\",\"obj\":[{\"id\":5122,\"textbookName\":"
            "\"语文三年级下册部编版(ZYK)\",\"tikuTextbookVerId\":21,\"subjectId\":1,\"levelId\":3,"
            "\"createTime\":"
            "\"2021-02-25 10:13:26\",\"modifyTime\":\"2021-04-27 13:40:06\",\"opUserId\":1,\"remark\":"
            "\"1,108070,134202\",\"fetchTime\":\"1619501196159\",\"categorieId\":100987,\"bankId\":24,"
            "\"isUse\":1}],"
            "\"obj1\":null}";
        const QByteArray units =
            "{\"msg\":\"成功\",\"code\":0,\"datas\":[{\"id\":42200,\"text\":\"第一单元\",\"state\":"
            "\"closed\","
            "\"children\":[{\"id\":42201,\"text\":\"1 古诗三首\"},{\"id\":46154,\"text\":\"2 "
            "燕子\"},{\"id\":42512,"
            "\"text\":\"3 荷花\"},{\"id\":47259,\"text\":\"4*昆虫备忘录\"},{\"id\":51324,\"text\":"
            "\"口语交际：春游去哪儿玩\"},{\"id\":51919,\"text\":\"习作：我的植物朋友\"},{\"id\":46875,"
            "\"text\":"
            "\"语文园地\"}]}]}";
        const QByteArray textbookRoute = "/ad/quindo/query/school/tiku/exam/gettextbooks.htm";
        const QByteArray unitRoute = "/ad/quindo/query/school/tiku/exam/autoexamunittreedatas.htm";
        // Each route gets all four bodies and must give the same answer, which shows that the
        // reply does not depend on what was posted. The last body has a control byte, a byte that
        // is not valid UTF-8 and a broken percent escape, so a parser that fails on such input
        // would be noticed.
        const QList<QPair<const char *, QByteArray>> bodies{
            {"empty body", QByteArray()},
            {"form", QByteArray("subjectId=1&levelId=3")},
            {"JSON", QByteArray("{\"x\":[1,2]}")},
            {"bytes that are no text", QByteArray("\x01\xff garbage %zz")},
        };
        for (const auto &body : bodies) {
            // addRow formats the name, so the body's label becomes part of it and the eight rows
            // stay distinguishable in the test output.
            QTest::addRow("textbooks, %s", body.first)
                << textbookRoute << body.second << textbooks << "gettextbooks.htm";
            QTest::addRow("units, %s", body.first)
                << unitRoute << body.second << units << "autoexamunittreedatas.htm";
        }
    }
    void cannedReplies()
    {
        QFETCH(QByteArray, route);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, json);
        QFETCH(QString, logLine);
        LogCapture log;
        QCOMPARE(exchange(form(route, body)), expectedTextReply(200, json));
        // Parses the expected text itself. The byte comparison before it would also pass if the
        // server and this table shared the same JSON mistake.
        QVERIFY(QJsonDocument::fromJson(json).isObject());
        QVERIFY(log.contains(logLine));
        // Nothing else on the phone's side: a GET finds no file of that name.
        QCOMPARE(exchange(get(route)), expectedTextReply(404, "url:" + route + "\nbody:"));
        QVERIFY(emitted().isEmpty());
    }

    void textbookTagIsThreeAsciiLettersInParentheses()
    {
        // Calls the static function directly, without a socket. If a key is missing, the chain
        // below ends in an empty string and the pattern fails, with no crash on the way.
        const QJsonObject reply = QJsonDocument::fromJson(MsgServer::textbookListJson()).object();
        const QString name =
            reply.value(QStringLiteral("obj")).toArray().first().toObject().value("textbookName").toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^语文三年级下册部编版\\([A-Za-z]{3}\\)$"))
                     .match(name)
                     .hasMatch(),
                 qPrintable(name));
    }

    void userLoginLeavesNoPasswordInTheLog()
    {
        LogCapture log;
        // The password is sent as "Pa%24s%21w0rd" and decodes to "Pa$s!w0rd". Both forms are
        // searched for, because a leak could come from the raw body as well as from the decoded
        // field.
        const QByteArray reply = exchange(form("/user_login", "userName=wangli&userPasswd=Pa%24s%21w0rd"));
        QVERIFY(reply.startsWith("HTTP/1.1 200 OK\r\n"));
        QVERIFY2(!reply.contains("Pa$s!w0rd") && !reply.contains("Pa%24s"), reply.constData());
        const QList<SignalRecorder::Emission> got = emitted();
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().args, (QVariantList{"wangli", "Pa$s!w0rd"}));
        // Without this check, a capture that caught nothing would let the loop below pass without
        // having examined a line.
        QVERIFY(!log.lines().isEmpty());
        for (const QString &line : log.lines()) {
            QVERIFY2(!line.contains(QLatin1String("Pa$s")) && !line.contains(QLatin1String("Pa%24s")),
                     qPrintable(line));
            // A line that starts with the route or with the body is not wanted for this request,
            // even if the password itself has been left out of it.
            QVERIFY2(!line.startsWith(QLatin1String("/user_login")) &&
                         !line.startsWith(QLatin1String("body: ")),
                     qPrintable(line));
        }
    }

    // Long fields are handed on whole, but the log carries the first KiB of each.
    void longFieldsAreLoggedCut_data()
    {
        QTest::addColumn<QByteArray>("request");
        // 6000 bytes are well past the limit of 1024. One repeated letter makes the uncut length
        // visible in the log as an unbroken run.
        const QByteArray longText(6000, 'w');
        QTest::newRow("play text") << get("/playtext?content=" + longText);
        QTest::newRow("result view") << get("/show_result_view?result=" + longText);
        QTest::newRow("group info") << form("/group_info", "type=1&teamInfos=" + longText);
        // The group id is long as well and is no number, so this row goes through the refusal and
        // checks that its log line is cut too.
        QTest::newRow("install") << get("/install?name=" + longText + "&groupId=" + longText);
        QTest::newRow("file size") << get("/fileSize?filename=" + longText);
        QTest::newRow("answers") << form("/iqa_result",
                                         "uploadTime=" + longText + "&studentAnswerInfo=" + longText);
    }
    void longFieldsAreLoggedCut()
    {
        QFETCH(QByteArray, request);
        LogCapture log;
        // (A file name of no upload folder is refused with 404, a class id that is no number with
        // 400, and both are logged cut all the same.)
        const QByteArray reply = exchange(request);
        QVERIFY(reply.startsWith("HTTP/1.1 200 OK\r\n") || reply.startsWith("HTTP/1.1 404 ") ||
                reply.startsWith("HTTP/1.1 400 "));
        QVERIFY(!log.lines().isEmpty());
        for (const QString &line : log.lines()) {
            // Measures the longest unbroken run of the letter, not its total. A line with two cut
            // fields of 1024 each, with a blank between them, gives 1024 and passes, while a
            // single field of 1025 fails. A stray "w" in the log's own words makes only a short
            // run.
            int run = 0;
            int longest = 0;
            for (QChar c : line) {
                run = c == QLatin1Char('w') ? run + 1 : 0;
                longest = qMax(longest, run);
            }
            QVERIFY2(longest <= 1024, qPrintable(line.left(200)));
        }
    }

    // The pointer: relative moves, a click as its button's down and up in one send, the wheel
    // handed to the executor.
    void mouse_data()
    {
        QTest::addColumn<QByteArray>("query");
        // The outer list has one entry per send and the inner list has the events of that send. An
        // empty scroll list means that no signal is expected, which is different from a scroll by
        // 0.
        QTest::addColumn<QList<QStringList>>("sends");
        QTest::addColumn<QVariantList>("scroll");
        using Sends = QList<QStringList>;
        QTest::newRow("move") << QByteArray("type=move&x=-10&y=5") << Sends{{"move -10 5"}} << QVariantList();
        // "left" is no number and y is missing, so both become 0, and the move is still sent.
        QTest::newRow("move without numbers")
            << QByteArray("type=move&x=left") << Sends{{"move 0 0"}} << QVariantList();
        // Down and up stand in one inner list: two separate sends would give two entries and fail,
        // although the events are the same.
        QTest::newRow("left") << QByteArray("type=active&button=left") << Sends{{"left down", "left up"}}
                              << QVariantList();
        QTest::newRow("right") << QByteArray("type=active&button=right") << Sends{{"right down", "right up"}}
                               << QVariantList();
        QTest::newRow("middle does nothing")
            << QByteArray("type=active&button=middle") << Sends{} << QVariantList();
        QTest::newRow("no button") << QByteArray("type=active") << Sends{} << QVariantList();
        // The horizontal part is dropped: x=7 in the request still gives 0 as the first argument,
        // and y goes through with its sign.
        QTest::newRow("scroll") << QByteArray("type=scroll&x=7&y=-120") << Sends{} << QVariantList{0, -120};
        QTest::newRow("scroll without y") << QByteArray("type=scroll") << Sends{} << QVariantList{0, 0};
        QTest::newRow("type in other letter case")
            << QByteArray("type=Move&x=1&y=1") << Sends{} << QVariantList();
        QTest::newRow("no type") << QByteArray("x=1&y=1") << Sends{} << QVariantList();
    }
    void mouse()
    {
        QFETCH(QByteArray, query);
        QFETCH(QList<QStringList>, sends);
        QFETCH(QVariantList, scroll);
        RecordingInput input;
        // The reply is the same echo with 200 for commands that do nothing, so the phone cannot
        // tell from it whether the pointer moved. What really happened is seen in the recorded
        // batches and the signal below.
        QCOMPARE(exchange(get("/mouse?" + query)), expectedTextReply(200, "url:/mouse?" + query + "\nbody:"));
        QCOMPARE(input.batches(), sends);
        const QList<SignalRecorder::Emission> got = emitted();
        if (scroll.isEmpty()) {
            QVERIFY2(got.isEmpty(), qPrintable(describe(got)));
        } else {
            QCOMPARE(got.size(), 1);
            QCOMPARE(got.first().name, QByteArray("mouse_scroll"));
            QCOMPARE(got.first().args, scroll);
        }
    }

    // Five phones' worth of pointer commands at once, round after round: every command arrives,
    // no click is split by another thread's events, and no two sends are inside the stand-in at
    // the same time.
    void mouseFiveAtOnce()
    {
        // The left click is listed twice, so two threads also compete with identical commands.
        // This is why its expected count below is twice the number of rounds.
        const QList<QByteArray> queries{"type=active&button=left", "type=move&x=3&y=-4",
                                        "type=active&button=right", "type=move&x=-1&y=2",
                                        "type=active&button=left"};
        const int rounds = 20;
        OverlapProbe input;
        for (int round = 0; round < rounds; ++round) {
            // The clients are connected before the first request is sent, so that the time for
            // connecting does not spread the commands apart.
            std::vector<std::unique_ptr<RawHttpClient>> clients;
            for (int i = 0; i < queries.size(); ++i) {
                clients.push_back(std::make_unique<RawHttpClient>());
                QVERIFY(clients.back()->connectTo(mPort));
            }
            // The requests go out in one loop and the replies are read in the next. Waiting for a
            // reply after each send would run the commands one by one, and they could not overlap.
            for (int i = 0; i < queries.size(); ++i)
                clients[size_t(i)]->send(get("/mouse?" + queries.at(i)));
            for (auto &client : clients)
                QVERIFY(client->readReply().startsWith("HTTP/1.1 200 OK\r\n"));
        }
        const QList<QStringList> batches = input.batches();
        // 20 rounds of 5 commands make 100 sends. The replies of every round have been read by
        // now, so no command is still on its way.
        QCOMPARE(batches.size(), rounds * queries.size());
        QMap<QString, int> counts;
        // Joins the events of one send into a key such as "left down,left up". A click split into
        // two sends would give the keys "left down" and "left up", which the expected map does not
        // have. A key seen for the first time starts at 0.
        for (const QStringList &batch : batches)
            counts[batch.join(QLatin1Char(','))] += 1;
        const QMap<QString, int> expected{{"left down,left up", 2 * rounds},
                                          {"right down,right up", rounds},
                                          {"move 3 -4", rounds},
                                          {"move -1 2", rounds}};
        QCOMPARE(counts, expected);
        // The value 1 means that no second send entered while another was inside, and also that
        // the probe was really used; without any send it would still be 0.
        QCOMPARE(input.most.load(), 1);
        QVERIFY(emitted().isEmpty());
    }

    // Without the recorder and without an X server the pointer is only logged.
    void mouseUnderOffscreenOnlyLogs()
    {
        // The log lines expected below depend on there being no X server, so the platform is
        // checked first. On another platform a later failure would be hard to understand.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        LogCapture log;
        exchange(get("/mouse?type=move&x=3&y=4"));
        exchange(get("/mouse?type=active&button=left"));
        QVERIFY(log.contains(QStringLiteral("synthetic input: move 3 4 (no X server)")));
        // Both events stand in one line because a click is handed over as a single send.
        QVERIFY(log.contains(QStringLiteral("synthetic input: left down, left up (no X server)")));
    }

    void valueRules_data()
    {
        // Tests the path function directly. An empty result stands for a refused value; it holds
        // no "<data>" mark, so the replacement leaves it empty. Whether the path lies in an upload
        // folder is a separate question: "" is accepted here, yet /play without a filename shows
        // nothing.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("path");
        QTest::newRow("empty: the folder itself") << ""
                                                  << "<data>";
        QTest::newRow("a file") << "/files/word/a.docx"
                                << "<data>/files/word/a.docx";
        // The path is the folder followed by the value as it is, so doubled slashes are kept and
        // not tidied up.
        QTest::newRow("nothing inserted, nothing removed") << "//files//a.docx"
                                                           << "<data>//files//a.docx";
        QTest::newRow("the folder with its slash") << "/"
                                                   << "<data>/";
        QTest::newRow("parent segment") << "/files/.."
                                        << "";
        QTest::newRow("parent alone") << ".."
                                      << "";
        QTest::newRow("no leading slash") << "x.docx"
                                          << "";
        // Just a whole segment of ".." is refused. A search for two dots anywhere in the text
        // would wrongly turn down names such as this one.
        QTest::newRow("dots inside a name are fine") << "/files/a..b.docx"
                                                     << "<data>/files/a..b.docx";
    }
    void valueRules()
    {
        QFETCH(QString, value);
        QFETCH(QString, path);
        QCOMPARE(MsgServer::dataPath(data(), value), path.replace(QLatin1String("<data>"), data()));
    }

    // As the hub runs it: on a thread of its own, started by its signal, with the first port of
    // the range held by another program.
    void startsOnItsOwnThread()
    {
        // Port 0 lets the system choose a free port. The socket stays open until the test ends, so
        // the server's first attempt to bind is bound to fail and it has to move on.
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost, 0));
        const quint16 first = other.serverPort();
        // The range reaches up to first + 20, and this limit keeps the sum within 16 bits. Without
        // it the cast could wrap round to a small port number.
        QVERIFY(first < 65000);

        // Stops the thread and deletes the server on it, also when a check fails on the way.
        struct ServerThread
        {
            QThread thread;
            MsgServer *server = new MsgServer(FeatureServices::ofProgram().gate);
            ~ServerThread()
            {
                // An object that lives on a running thread is deleted there, and the blocking call
                // returns once that is done. The thread must still run its event loop at that
                // point, so quit() and wait() come afterwards; a QThread destroyed while it runs
                // would abort the program. If the thread has not started, or the server is already
                // gone, the plain delete is used, which does nothing for null.
                if (server && thread.isRunning())
                    QMetaObject::invokeMethod(
                        server, [this] { delete server; }, Qt::BlockingQueuedConnection);
                else
                    delete server;
                thread.quit();
                thread.wait();
            }
        } running;
        MsgServer *server = running.server;
        const QPointer<MsgServer> watch = server;
        // Declared after the thread holder and so destroyed before it. When a check fails early,
        // the recorder goes while the server still exists.
        SignalRecorder recorder(server);
        // The address and the port range are set while the server still belongs to this thread and
        // has not started, so no other thread can be reading them yet.
        server->setListenAddress(QHostAddress::LocalHost);
        server->setPortRange(first, quint16(first + 20));
        // An object can be moved only from the thread it currently belongs to, so this happens
        // here, before the new thread is put to work.
        server->moveToThread(&running.thread);
        running.thread.start();
        // Set up before the start signal, so that the lines about the data directory and the
        // failed first bind are caught.
        LogCapture log;
        Q_EMIT server->start_signal();
        QVERIFY(log.waitFor(QStringLiteral("phone command server data dir: ") + data(), 15000));
        // The log line can appear before the port is bound, so the port is waited for separately.
        // It reads 0 until then.
        QTRY_VERIFY_WITH_TIMEOUT(server->boundPort() != 0, 15000);
        const quint16 port = server->boundPort();
        // The first port is held by the other socket, so the bound one must be a later one of the
        // range.
        QVERIFY(port > first);
        QVERIFY(log.contains(QStringLiteral("bind port: %1 ret: false").arg(first)));
        QVERIFY(log.contains(QStringLiteral("bind port: %1 ret: true").arg(port)));

        QCOMPARE(RawHttpClient::exchange(port, get("/heartbeat?type=active")),
                 expectedTextReply(200, "url:/heartbeat?type=active\nbody:"));
        // The start signal itself, each port announced, the heartbeat.
        QVERIFY(recorder.waitFor(port - first + 3));
        // If the server lands on first + 1, there are four emissions: the start signal, two
        // announced ports and the heartbeat. This agrees with the count waited for above, 1 + 3.
        const QList<SignalRecorder::Emission> got = recorder.take();
        QCOMPARE(got.first().name, QByteArray("start_signal"));
        QList<int> announced;
        // Skips the first entry, the start signal, and the last one, the heartbeat. What lies
        // between must be port announcements and nothing else.
        for (int i = 1; i < got.size() - 1; ++i) {
            QCOMPARE(got.at(i).name, QByteArray("server_port"));
            announced << got.at(i).args.first().toInt();
        }
        QCOMPARE(announced.first(), int(first));
        QCOMPARE(announced.last(), int(port));
        QCOMPARE(got.last().name, QByteArray("heartbeat"));
        QCOMPARE(got.last().args, QVariantList{"active"});

        // Deletes the server on its own thread and clears the holder's pointer, so that the
        // holder's destructor does not delete it a second time. The call blocks until the deletion
        // is over, which makes the check of the watch pointer meaningful. The local raw pointer
        // must not be used after this.
        QMetaObject::invokeMethod(
            server,
            [&running] {
                delete running.server;
                running.server = nullptr;
            },
            Qt::BlockingQueuedConnection);
        QVERIFY(!watch);
    }

    void signalsInDeclarationOrder()
    {
        const QMetaObject &meta = MsgServer::staticMetaObject;
        QStringList names;
        // Starting at methodOffset() leaves out the methods inherited from QObject. A method with
        // default arguments would be listed more than once by the meta object, so giving a signal
        // a default argument changes this list too.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
            names << QString::fromLatin1(meta.method(i).name());
        // The order counts as well as the names, so a new or moved signal needs the same change
        // here. mouse_move and mouse_active are declared, although the /mouse tests expect no
        // signal for moves and clicks.
        const QStringList expected{"start_signal",
                                   "server_port",
                                   "mouse_move",
                                   "mouse_scroll",
                                   "mouse_active",
                                   "play",
                                   "close",
                                   "scroll",
                                   "zoom",
                                   "test_start",
                                   "test_report",
                                   "show_result_view",
                                   "show_result_list",
                                   "close_result_list",
                                   "IQA_exit",
                                   "leave_test",
                                   "iqa_result",
                                   "group_info",
                                   "group_result",
                                   "group_exit",
                                   "hide_group_info",
                                   "set_all_visible",
                                   "heartbeat",
                                   "install",
                                   "students_info",
                                   "badge_issue",
                                   "examination",
                                   "examination_end",
                                   "playtext",
                                   "exit_interactive",
                                   "close_all",
                                   "change_volume",
                                   "set_fullscreen_mode",
                                   "user_login",
                                   "exam_from_ppt",
                                   "show_exam_button",
                                   "uploads_removed",
                                   "start"};
        QCOMPARE(names, expected);
        // The meta object lists signals before slots, so the one slot, start, stands last and the
        // entries before it are the signals.
        QCOMPARE(meta.method(meta.methodCount() - 1).methodType(), QMetaMethod::Slot);
    }
};

// Supplies main() with an application object, which sockets, posted events and the platform check
// need. The moc output is included after it because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(TestMsgServer)
#include "tst_msgserver.moc"
