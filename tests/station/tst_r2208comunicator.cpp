/*
 * Drives an R2208Comunicator against a FakeDevice, checking the bytes it sends, the report frames
 * it parses, the question id it stores and how it treats a lost or replaced link. A test builds
 * the communicator through create(), whose factory hands it a FakeDevice, then pushes bytes in
 * with feed() and compares the signals gathered by SignalLog or the frames in sent(). Question ids
 * and the transport type live in settings files under the TestEnv, and init() deletes both files
 * so that a fresh test begins with question id 1. Expected log messages have to be registered
 * before the call that produces them. The log level and traffic switch are globals shared by the
 * tests, so a test that changes one puts it back.
 */
#include "fakedevice.h"
#include "foundation/logging.h"
#include "logcapture.h"
#include "station/r2208comunicator.h"
#include "testenv.h"

#include <QPointer>
#include <QSettings>
#include <QtTest>

namespace {

// Builds the expected bytes of an outgoing command: one 0xFE byte, then the text. Unlike the
// incoming frames fed in these tests, a command has no closing '#'.
QByteArray command(const char *text)
{
    return QByteArray(1, char(0xFE)) + text;
}

// Every report signal of the communicator as one line "name(arg,arg)", in order; the times of
// the answer signals are kept apart because they depend on the clock.
class SignalLog : public QObject
{
public:
    // The log is the context object of each connection, so the connections end with it. The tests
    // declare it after the communicator's scoped pointer, so it is destroyed first and hears
    // nothing from the communicator's own destruction.
    explicit SignalLog(R2208Comunicator *c)
    {
        using C = R2208Comunicator;
        // The time goes to its own list, so that events can be compared exactly while the times
        // are only checked against a range.
        connect(c, &C::answer_one, this, [this](const QString &sid, const QString &answer, int time) {
            add("answer_one", {sid, answer});
            times << time;
        });
        connect(c, &C::preempt_one, this, [this](const QString &sid, int time) {
            add("preempt_one", {sid});
            times << time;
        });
        connect(c, &C::decision_one, this, [this](const QString &sid, const QString &vote, int time) {
            add("decision_one", {sid, vote});
            times << time;
        });
        connect(c, &C::terminal_Id, this, [this](const QString &id) { add("terminal_Id", {id}); });
        connect(c, &C::qa_finish, this, [this](int code, const QString &msg) {
            add("qa_finish", {QString::number(code), msg});
        });
        connect(c, &C::attence_report, this, [this](const QString &mac) { add("attence_report", {mac}); });
        connect(c, &C::attence_finish, this, [this](int code, const QString &msg) {
            add("attence_finish", {QString::number(code), msg});
        });
        connect(c, &C::shake_report, this, [this](const QString &mac, const QString &result) {
            add("shake_report", {mac, result});
        });
        connect(c, &C::shake_finish, this, [this](int code, const QString &msg) {
            add("shake_finish", {QString::number(code), msg});
        });
        connect(c, &C::terminal_info, this, [this](const QString &info) { add("terminal_info", {info}); });
        connect(c, &C::connect_state_changed, this,
                [this](int state) { add("connect_state_changed", {QString::number(state)}); });
        connect(c, &C::device_scaned, this, [this](const QString &d) { add("device_scaned", {d}); });
        connect(c, &C::device_scan_error, this, [this](const QString &e) { add("device_scan_error", {e}); });
        connect(c, &C::device_scan_finished, this, [this] { add("device_scan_finished", {}); });
        connect(c, &C::report_error, this, [this](const QString &e) { add("report_error", {e}); });
    }

    // Arrival order is kept and repeats are not merged, so comparing the whole list also catches a
    // signal that is extra, doubled or out of order.
    QStringList events;
    // Gets one entry for an answer_one, preempt_one or decision_one and nothing for other signals,
    // so its indexes do not line up with those of events.
    QList<int> times;

private:
    // Joins the arguments with commas and escapes nothing. An empty argument leaves its place
    // blank: code 0 with no message gives "qa_finish(0,)", and an empty terminal id gives
    // "terminal_Id()", which looks the same as a signal without arguments.
    void add(const char *name, const QStringList &args)
    {
        events << QString::fromLatin1(name) + QLatin1Char('(') + args.join(QLatin1Char(',')) +
                      QLatin1Char(')');
    }
};

} // namespace

class TestR2208Comunicator : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;
    // Devices in the order they were made. The communicator may delete one when it changes
    // transport or goes away itself; the QPointer then turns null instead of dangling.
    QList<QPointer<FakeDevice>> mDevices;
    // Type strings exactly as the factory received them, recorded even when it then returns no
    // device.
    QStringList mRequestedTypes;
    // When false, the factory returns null, which stands for a device type without a transport.
    bool mMakeDevices = true;

    // The factory is already called while the communicator is being constructed, so device() is
    // valid as soon as create() returns, and it is called again by setDeviceType(). It captures
    // this test object and therefore uses the value mMakeDevices has at the time of the call. With
    // a null parent the caller owns the result.
    R2208Comunicator *create(QObject *parent)
    {
        return new R2208Comunicator(
            [this](const QString &type, QObject *owner) -> BaseDevice * {
                mRequestedTypes << type;
                if (!mMakeDevices)
                    return nullptr;
                auto *device = new FakeDevice(type, owner);
                mDevices << device;
                return device;
            },
            parent);
    }
    // The newest device, which is the one in use after a change of transport. Null if none was
    // made or if the newest has been deleted; a test that needs the older one must keep its own
    // pointer.
    FakeDevice *device() const { return mDevices.isEmpty() ? nullptr : mDevices.last().data(); }

    QString ini(const char *file) const { return mEnv->dataFile(QString::fromLatin1(file)); }
    // Opens the file anew on each call, so it shows what the communicator has stored and not what
    // it holds in memory.
    QVariant storedQid() const
    {
        return QSettings(ini("answer.ini"), QSettings::IniFormat).value(QStringLiteral("answer/qid"));
    }
    // An invalid QVariant removes the key, which is how the "no file" rows ask for a missing
    // value. The local QSettings writes its changes when it goes out of scope, so the value is in
    // place before a communicator is created.
    void setConf(const char *file, const QString &key, const QVariant &value)
    {
        QSettings s(ini(file), QSettings::IniFormat);
        if (value.isValid())
            s.setValue(key, value);
        else
            s.remove(key);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come first: ini() asks this object for its paths, and init() already calls ini()
        // before the first test.
        mEnv = new TestEnv(0);
        // Debug lines of the report path are formatted only when debug logging is on, as
        // log_setting.ini's level 0 turns it on in the program, and a line for each report only
        // with the traffic logged ("log/wire"); the tests read some of them.
        g_logLevel = 0;
        g_logWire = true;
    }
    void cleanupTestCase() { delete mEnv; }
    // Qt Test runs this before each data row as well as before each plain test. Without the
    // removal, the id stored by one row would carry into the next, and frames written with qid=1
    // would no longer match the armed question.
    void init()
    {
        QFile::remove(ini("answer.ini"));
        QFile::remove(ini("r2208.conf"));
        mDevices.clear();
        mRequestedTypes.clear();
        mMakeDevices = true;
    }

    // A row gives the chunks as they arrive from the link, the question type to arm first, the
    // signals expected in order, and debug lines that must appear. An empty logs column does not
    // claim silence, since unlisted messages are not checked.
    void reports_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<int>("armType"); // -1: nothing armed
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("logs");
        using L = QList<QByteArray>;
        using S = QStringList;
        const S none;

        // The literal is split after \xFE because a hex escape takes in as many hex digits as
        // follow, and the 'a' and 'c' of "action" are hex digits.
        QTest::newRow("qa_finish plain") << L{"\xFE"
                                              "action:qa_finish;#"}
                                         << -1 << S{"qa_finish(0,)"} << none;
        QTest::newRow("qa_finish known code") << L{"\xFE"
                                                   "action:qa_finish;data:error=769#"}
                                              << -1 << S{"qa_finish(1,学生考勤中)"} << none;
        // The presence of error, not its value, makes the first argument 1. An unreadable value
        // still reports 1, here with the text 正常, while data without error, as in the "other data"
        // row, gives 0 and an empty message.
        QTest::newRow("qa_finish unreadable code")
            << L{"action:qa_finish;data:error=abc#"} << -1 << S{"qa_finish(1,正常)"} << none;
        QTest::newRow("qa_finish unknown code")
            << L{"action:qa_finish;data:error=999#"} << -1 << S{"qa_finish(1,未知错误码: 999)"} << none;
        QTest::newRow("qa_finish other data")
            << L{"action:qa_finish;data:x=1#"} << -1 << S{"qa_finish(0,)"} << none;
        // The ';' belongs to the action's prefix, so a longer name that merely begins with
        // qa_finish is not taken for it.
        QTest::newRow("qa_finish without ;") << L{"action:qa_finishX#"} << -1 << none << S{"unknown data"};
        QTest::newRow("attence_finish code")
            << L{"action:attence_finish;data:error=257#"} << -1 << S{"attence_finish(1,蓝牙错误)"} << none;
        QTest::newRow("attence_finish plain")
            << L{"action:attence_finish;#"} << -1 << S{"attence_finish(0,)"} << none;
        QTest::newRow("shake_finish code")
            << L{"action:shake_finish;data:error=1813#"} << -1 << S{"shake_finish(1,老师考勤中)"} << none;
        QTest::newRow("shake_finish plain")
            << L{"action:shake_finish;#"} << -1 << S{"shake_finish(0,)"} << none;

        // Data without a tid still gives a signal, with an empty id, whereas empty or absent data
        // gives none. The terminal info rows below differ: they signal in each case and pass the
        // data on whole, without splitting it into fields.
        QTest::newRow("terminal id") << L{"action:terminal_id_ack;data:tid=T-9#"} << -1
                                     << S{"terminal_Id(T-9)"} << none;
        QTest::newRow("terminal id without tid")
            << L{"action:terminal_id_ack;data:x=1#"} << -1 << S{"terminal_Id()"} << none;
        QTest::newRow("terminal id empty data") << L{"action:terminal_id_ack;data:#"} << -1 << none << none;
        QTest::newRow("terminal id no data") << L{"action:terminal_id_ack;#"} << -1 << none << none;
        QTest::newRow("terminal info") << L{"action:terminal_info_ack;data:id=5&bt_name=R2208#"} << -1
                                       << S{"terminal_info(id=5&bt_name=R2208)"} << none;
        QTest::newRow("terminal info no data")
            << L{"action:terminal_info_ack;#"} << -1 << S{"terminal_info()"} << none;
        QTest::newRow("terminal info empty data")
            << L{"action:terminal_info_ack;data:#"} << -1 << S{"terminal_info()"} << none;
        QTest::newRow("terminal info other text")
            << L{"action:terminal_info_ack;abc#"} << -1 << S{"terminal_info()"} << none;

        QTest::newRow("attendance") << L{"action:attence_report;data:mac=a1b2c3#"} << -1
                                    << S{"attence_report(a1b2c3)"} << S{"doAttence mac: a1b2c3"};
        QTest::newRow("attendance without mac")
            << L{"action:attence_report;data:x=1#"} << -1 << S{"attence_report()"} << S{"doAttence mac: "};
        // A field with a second '=' is not cut at the first one; its value is lost, so mac=a=b
        // gives an empty mac and not "a=b".
        QTest::newRow("attendance value with =")
            << L{"action:attence_report;data:mac=a=b#"} << -1 << S{"attence_report()"} << none;
        QTest::newRow("attendance no data") << L{"action:attence_report;#"} << -1 << none << none;
        // A missing result counts as "confirm".
        QTest::newRow("shake") << L{"action:shake_report;data:mac=M1#"} << -1 << S{"shake_report(M1,confirm)"}
                               << S{"doShake mac: M1 result: confirm"};
        QTest::newRow("shake cancel") << L{"action:shake_report;data:mac=M1&result=cancel#"} << -1
                                      << S{"shake_report(M1,cancel)"} << none;
        // A shake without a mac is logged but not signalled, while an attendance report without
        // one is signalled with an empty mac.
        QTest::newRow("shake without mac") << L{"action:shake_report;data:result=cancel#"} << -1 << none
                                           << S{"doShake mac:  result: cancel"};

        // The rows from here on depend on the armed question. It has qid 1, because init() removed
        // the stored id, so a frame needs both qid=1 and the armed type to be delivered.
        QTest::newRow("answer while nothing armed") << L{"action:qa_report;data:qid=1&type=0&sid=12&answ=A#"}
                                                    << -1 << none << S{"ignore process while state is None"};
        QTest::newRow("single choice")
            << L{"action:qa_report;data:qid=1&type=0&sid=12&answ=A#"} << 0 << S{"answer_one(12,A)"} << none;
        QTest::newRow("multiple choice") << L{"action:qa_report;data:qid=1&type=3&sid=12&answ=ABD#"} << 3
                                         << S{"answer_one(12,ABD)"} << none;
        QTest::newRow("buzzer ignores answ")
            << L{"action:qa_report;data:qid=1&type=1&sid=7&answ=B#"} << 1 << S{"preempt_one(7)"} << none;
        QTest::newRow("judge") << L{"action:qa_report;data:qid=1&type=2&sid=7&vote=Y#"} << 2
                               << S{"decision_one(7,Y)"} << none;
        // The field read follows the armed type: a judge question takes vote, so an answ field is
        // ignored and the vote comes out empty.
        QTest::newRow("judge reads vote not answ")
            << L{"action:qa_report;data:qid=1&type=2&sid=7&answ=Y#"} << 2 << S{"decision_one(7,)"} << none;
        QTest::newRow("another type")
            << L{"action:qa_report;data:qid=1&type=3&sid=12&answ=A#"} << 0 << none
            << S{"ignore process while state is not matched, cur state: 0 recv state: 3"};
        QTest::newRow("another question")
            << L{"action:qa_report;data:qid=2&type=0&sid=12&answ=A#"} << 0 << none
            << S{"ignore process while qid is not matched, cur qid: 1 recv qid: 2"};
        // A missing type reads as -1, which matches no question type. The message names the state
        // although the qid is missing too, since the type is compared before the qid.
        QTest::newRow("missing type and qid")
            << L{"action:qa_report;data:sid=12&answ=A#"} << 0 << none
            << S{"ignore process while state is not matched, cur state: 0 recv "
                 "state: -1"};
        // Defaults apply once type and qid match: a missing sid becomes "0" and a missing answ
        // becomes empty, and the answer is still delivered.
        QTest::newRow("missing sid and answ")
            << L{"action:qa_report;data:qid=1&type=0#"} << 0 << S{"answer_one(0,)"} << none;
        // An unreadable type becomes 0, not the -1 of a missing one, so it passes as single choice
        // when that is what is armed.
        QTest::newRow("unreadable type reads as 0")
            << L{"action:qa_report;data:qid=1&type=x&sid=3&answ=C#"} << 0 << S{"answer_one(3,C)"} << none;
        // An empty data part marks the end of the reports and is only logged. A frame with no data
        // part at all, as in the next row, gives no signal either.
        QTest::newRow("report end") << L{"action:qa_report;data:#"} << 0 << none << S{"qa_report end"};
        QTest::newRow("report without data") << L{"action:qa_report;#"} << 0 << none << none;

        // The cuts fall inside the action name and inside a key, so parsing a chunk on its own
        // would find no usable frame.
        QTest::newRow("split over three chunks")
            << L{"action:qa_re", "port;data:qid=1&ty", "pe=0&sid=5&answ=D#"} << 0 << S{"answer_one(5,D)"}
            << none;
        // The frames need no separator beyond '#', and the 0xFE in front is optional: the first
        // two follow each other directly and the third has it.
        QTest::newRow("several in one chunk")
            << L{"action:qa_report;data:qid=1&type=0&sid=1&answ=A#action:qa_report;data:qid=1&type=0&sid=2&"
                 "answ=B#\xFE"
                 "action:qa_finish;#"}
            << 0 << S{"answer_one(1,A)", "answer_one(2,B)", "qa_finish(0,)"} << none;
        // Repeated answers are not filtered. A second answer from the same sid is delivered as
        // well, so whoever receives the signal has to decide which one counts.
        QTest::newRow("one card twice") << L{"action:qa_report;data:qid=1&type=0&sid=1&answ=A#"
                                             "action:qa_report;data:qid=1&type=0&sid=1&answ=C#"}
                                        << 0 << S{"answer_one(1,A)", "answer_one(1,C)"} << none;
        // Bytes before "action:" are skipped, even when they contain a '#' of their own, and the
        // noise left at the end of one chunk does not spoil the frame in the next.
        QTest::newRow("noise before and between")
            << L{"\x01\xFE\xFEzz#\r\naction:attence_report;data:mac=A1#garbage\xFE\xFE",
                 "action:attence_report;data:mac=A2#"}
            << -1 << S{"attence_report(A1)", "attence_report(A2)"} << none;
        QTest::newRow("unknown action") << L{"action:lights_on;data:x=1#"} << -1 << none << S{"unknown data"};
        QTest::newRow("prefixes are case-sensitive")
            << L{"action:QA_FINISH;#"} << -1 << none << S{"unknown data"};
        // Goes through QString and toUtf8() so that the bytes are UTF-8 by construction, and
        // checks that the payload is decoded as such.
        QTest::newRow("utf-8 payload")
            << QList<QByteArray>{QString("action:attence_report;data:mac=卡一#").toUtf8()} << -1
            << S{"attence_report(卡一)"} << none;
    }
    void reports()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(int, armType);
        QFETCH(QStringList, events);
        QFETCH(QStringList, logs);
        QScopedPointer<R2208Comunicator> c(create(nullptr));
        SignalLog log(c.data());
        // The position in the list is the type number sent in the frame: 0 single choice, 1
        // preempt, 2 judge, 3 multiple choice. Reordering it would arm the wrong question for the
        // armType column.
        const QList<bool (R2208Comunicator::*)()> starts = {
            &R2208Comunicator::startSingleChoice, &R2208Comunicator::startPreempt,
            &R2208Comunicator::startJudge, &R2208Comunicator::startMultipleChoice};
        if (armType >= 0)
            QVERIFY((c.data()->*starts.at(armType))());
        // Registering a line is also a check: Qt Test fails the test if the message does not come.
        for (const QString &line : logs)
            QTest::ignoreMessage(QtDebugMsg, qPrintable(line));
        for (const QByteArray &chunk : chunks)
            device()->feed(chunk);
        QCOMPARE(log.events, events);
        // The upper bound is only a plausibility limit in milliseconds, wide enough for a slow
        // machine. It would catch a time that was not counted from the arming.
        for (int time : log.times)
            QVERIFY(time >= 0 && time < 5000);
    }

    // With debug logging off (the program's default), the report path logs nothing and still
    // delivers every report.
    void reportPathIsSilentWithDebugOff()
    {
        QScopedPointer<R2208Comunicator> c(create(nullptr));
        SignalLog log(c.data());
        QVERIFY(c->startSingleChoice());
        // Lowered only after the question is armed, so the capture covers the report path alone.
        // The fed frames include a foreign qid and an unknown action, which would each log a line
        // with debug on.
        g_logLevel = 1;
        LogCapture capture;
        device()->feed("action:qa_report;data:qid=1&type=0&sid=5&answ=B#action:qa_report;data:qid=2&"
                       "type=0&sid=6&answ=C#action:lights_on;#action:attence_report;data:mac=A1#");
        // Restored before the checks, because a failing QCOMPARE returns at once and would leave
        // debug off for the tests that follow.
        g_logLevel = 0;
        QCOMPARE(log.events, (QStringList{"answer_one(5,B)", "attence_report(A1)"}));
        QVERIFY2(capture.lines().isEmpty(), qPrintable(capture.lines().join(QLatin1Char('\n'))));
    }

    // At level 0 (everything) the traffic has a line for each frame only when it is asked for:
    // a lesson's reports would otherwise be most of the log.
    void reportLinesOnlyWithTheTraffic_data()
    {
        QTest::addColumn<bool>("wire");
        QTest::newRow("traffic not logged") << false;
        QTest::newRow("traffic logged") << true;
    }
    void reportLinesOnlyWithTheTraffic()
    {
        QFETCH(bool, wire);
        QScopedPointer<R2208Comunicator> c(create(nullptr));
        SignalLog log(c.data());
        QVERIFY(c->startSingleChoice());
        g_logWire = wire;
        LogCapture capture;
        device()->feed("action:qa_report;data:qid=1&type=0&sid=5&answ=B#action:attence_report;data:mac=A1#");
        // As with the log level, this is put back before a check can leave the function.
        g_logWire = true;
        QCOMPARE(log.events, (QStringList{"answer_one(5,B)", "attence_report(A1)"}));
        const QStringList perFrame = capture.lines().filter(
            QRegularExpression(QStringLiteral("(onRecv: |process: |doAttence mac: )")));
        // The two frames give four matching lines between them with the traffic logged. The
        // signals compared above must be the same either way.
        QCOMPARE(perFrame.size(), wire ? 4 : 0);
    }

    // The '#' completes a frame, not the end of a chunk. The third chunk closes qa_finish and
    // opens shake_finish, so exactly one signal may come before the last chunk arrives.
    void frameGoesOutWhenItsEndArrives()
    {
        QScopedPointer<R2208Comunicator> c(create(nullptr));
        SignalLog log(c.data());
        device()->feed("\xFE"
                       "action:qa_fin");
        device()->feed("ish;data:err");
        QVERIFY(log.events.isEmpty());
        device()->feed("or=3#action:shake_fin");
        QCOMPARE(log.events, QStringList{"qa_finish(1,无白名单数据)"});
        device()->feed("ish;#");
        QCOMPARE(log.events, (QStringList{"qa_finish(1,无白名单数据)", "shake_finish(0,)"}));
    }

    void unfinishedFrameGoesWithTheLink_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("disconnected") << 0;
        QTest::newRow("failed") << 3;
    }
    // Both ways of losing the link, state 0 and state 3, must discard the partial frame. The
    // question stays armed across the loss, so an answer with qid 1 is still accepted after the
    // reconnect.
    void unfinishedFrameGoesWithTheLink()
    {
        QFETCH(int, state);
        QScopedPointer<R2208Comunicator> c(create(nullptr));
        SignalLog log(c.data());
        QVERIFY(c->startSingleChoice());
        device()->changeState(2);
        device()->feed("action:qa_report;data:qid=9&ty");
        // The count is the length of the fragment just fed: "action:qa_report;" is 17 bytes,
        // "data:" 5 and "qid=9&ty" 8, together 30. Changing the fragment means changing this
        // number.
        QTest::ignoreMessage(QtWarningMsg, "drop 30 bytes of a frame cut off by the lost link");
        device()->changeState(state);
        device()->changeState(2);
        device()->feed("action:qa_report;data:qid=1&type=0&sid=5&answ=B#");
        // Skips the three connect_state_changed entries for 2, the lost state and 2 again.
        QCOMPARE(log.events.mid(3), QStringList{"answer_one(5,B)"});
    }

    // Two ways to fill the buffer without end: a frame that starts but never gets its '#', and
    // bytes in which no frame ever starts.
    void garbageIsDroppedAndTheLinkGoesOn_data()
    {
        QTest::addColumn<QByteArray>("garbage");
        QTest::newRow("endless frame") << "action:qa_report;data:" + QByteArray(100 * 1024, 'x');
        QTest::newRow("no frame start") << QByteArray(100 * 1024, '\x01');
    }
    void garbageIsDroppedAndTheLinkGoesOn()
    {
        QFETCH(QByteArray, garbage);
        QScopedPointer<R2208Comunicator> c(create(nullptr));
        SignalLog log(c.data());
        QVERIFY(c->startSingleChoice());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^drop \\d+ bytes from the station"));
        // Fed in pieces of 4096 bytes, as a link would deliver it, so the buffer has to be bounded
        // across many calls; the 102400 bytes without a frame start make 25 of them.
        for (int i = 0; i < garbage.size(); i += 4096)
            device()->feed(garbage.mid(i, 4096));
        // The leading '#' closes whatever part of the garbage is still buffered, so that the
        // following frame stands on its own. The question armed before the garbage must still be
        // armed.
        device()->feed("#action:qa_report;data:qid=1&type=0&sid=9&answ=B#");
        QCOMPARE(log.events, QStringList{"answer_one(9,B)"});
    }

    void answerTimeCountsFromArming()
    {
        QScopedPointer<R2208Comunicator> c(create(nullptr));
        SignalLog log(c.data());
        QVERIFY(c->startJudge());
        // The wait makes the lower bound meaningful: a time counted from the arrival of the report
        // would be near 0 and not at least 120.
        QTest::qWait(120);
        device()->feed("action:qa_report;data:qid=1&type=2&sid=4&vote=N#");
        QCOMPARE(log.events, QStringList{"decision_one(4,N)"});
        QVERIFY2(log.times.at(0) >= 120 && log.times.at(0) < 5000,
                 qPrintable(QString::number(log.times.at(0))));
    }

    // The sender column is a key into the map in commandBytes(), so a new row needs an entry there
    // under the same name.
    void commandBytes_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("single choice") << "startSingleChoice" << command("action:qa_start;data:qid=1&type=0");
        QTest::newRow("preempt") << "startPreempt" << command("action:qa_start;data:qid=1&type=1");
        QTest::newRow("judge") << "startJudge" << command("action:qa_start;data:qid=1&type=2");
        QTest::newRow("multiple choice")
            << "startMultipleChoice" << command("action:qa_start;data:qid=1&type=3");
        QTest::newRow("end") << "endQuestion" << command("action:qa_end");
        QTest::newRow("attendance") << "startAttence" << command("action:attence_start");
        QTest::newRow("lock") << "lockCard" << command("action:lock_card;data:auto_unlock_delay=1800");
        QTest::newRow("unlock") << "unlockCard" << command("action:unlock_card");
        QTest::newRow("shake start") << "startShake" << command("action:shake_start");
        QTest::newRow("shake end") << "endShake" << command("action:shake_end");
        QTest::newRow("terminal info") << "requestTerminalInfo" << command("action:terminal_info_req");
    }
    void commandBytes()
    {
        QFETCH(QString, sender);
        QFETCH(QByteArray, frame);
        QScopedPointer<R2208Comunicator> c(create(nullptr));
        // A name missing here would make value() return an empty std::function, and calling that
        // throws. The lambdas refer to c, so the map must not outlive it.
        const QMap<QString, std::function<bool()>> senders = {
            {"startSingleChoice", [&] { return c->startSingleChoice(); }},
            {"startPreempt", [&] { return c->startPreempt(); }},
            {"startJudge", [&] { return c->startJudge(); }},
            {"startMultipleChoice", [&] { return c->startMultipleChoice(); }},
            {"endQuestion", [&] { return c->endQuestion(); }},
            {"startAttence", [&] { return c->startAttence(); }},
            {"lockCard", [&] { return c->lockCard(1800); }},
            {"unlockCard", [&] { return c->unlockCard(); }},
            {"startShake", [&] { return c->startShake(); }},
            {"endShake", [&] { return c->endShake(); }},
            {"requestTerminalInfo", [&] { return c->requestTerminalInfo(); }},
        };
        QVERIFY(senders.value(sender)());
        QCOMPARE(device()->sent(), QList<QByteArray>{frame});

        // The second half repeats the call on a link that refuses data: the sender must return
        // false and warn, and the list of sent frames must not grow.
        device()->setSendResult(false);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^station command not sent: action:"));
        QVERIFY(!senders.value(sender)());
        QCOMPARE(device()->sent().size(), 1);
    }

    // Valid ids are 1 to 255. A stored value outside that range, or one that is not a number,
    // falls back to 1.
    void questionIds_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("first");
        QTest::newRow("no file") << QVariant() << 1;
        QTest::newRow("middle") << QVariant(17) << 17;
        QTest::newRow("last") << QVariant(255) << 255;
        QTest::newRow("zero") << QVariant(0) << 1;
        QTest::newRow("too large") << QVariant(300) << 1;
        QTest::newRow("negative") << QVariant(-4) << 1;
        QTest::newRow("not a number") << QVariant("abc") << 1;
    }
    void questionIds()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, first);
        setConf("answer.ini", "answer/qid", stored);
        QScopedPointer<R2208Comunicator> c(create(nullptr));
        SignalLog log(c.data());
        QVERIFY(c->startSingleChoice());
        QCOMPARE(device()->sent().last(),
                 command(qPrintable(QStringLiteral("action:qa_start;data:qid=%1&type=0").arg(first))));
        // The file holds the next id to use, not the last one used: after 17 it has 18, and after
        // 255 it has 1, because 0 is never given out.
        const int next = first == 255 ? 1 : first + 1;
        QCOMPARE(storedQid().toInt(), next);

        // Armed with the id that went out.
        device()->feed(
            QStringLiteral("action:qa_report;data:qid=%1&type=0&sid=1&answ=A#").arg(first).toUtf8());
        QCOMPARE(log.events, QStringList{"answer_one(1,A)"});

        // A new communicator carries on from the file.
        c.reset(create(nullptr));
        QVERIFY(c->startMultipleChoice());
        QCOMPARE(device()->sent().last(),
                 command(qPrintable(QStringLiteral("action:qa_start;data:qid=%1&type=3").arg(next))));
    }

    // The three starts share one counter whatever their type: 254, 255, then 1, which leaves 2 in
    // the file.
    void questionIdsWrapAfter255()
    {
        setConf("answer.ini", "answer/qid", 254);
        QScopedPointer<R2208Comunicator> c(create(nullptr));
        QVERIFY(c->startSingleChoice());
        QVERIFY(c->startPreempt());
        QVERIFY(c->startJudge());
        QCOMPARE(device()->sent(), (QList<QByteArray>{command("action:qa_start;data:qid=254&type=0"),
                                                      command("action:qa_start;data:qid=255&type=1"),
                                                      command("action:qa_start;data:qid=1&type=2")}));
        QCOMPARE(storedQid().toInt(), 2);
    }

    // A failed start must leave no trace: no id stored and nothing armed, so a report that would
    // otherwise match is ignored.
    void questionThatDidNotGoOutIsNotArmed()
    {
        QScopedPointer<R2208Comunicator> c(create(nullptr));
        SignalLog log(c.data());
        device()->setSendResult(false);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^station command not sent"));
        QVERIFY(!c->startSingleChoice());
        QVERIFY(!QFile::exists(ini("answer.ini")));
        QTest::ignoreMessage(QtDebugMsg, "ignore process while state is None");
        device()->feed("action:qa_report;data:qid=1&type=0&sid=1&answ=A#");
        QVERIFY(log.events.isEmpty());

        // The id was not used up: the next start that goes out carries it.
        device()->setSendResult(true);
        QVERIFY(c->startSingleChoice());
        QCOMPARE(device()->sent(), QList<QByteArray>{command("action:qa_start;data:qid=1&type=0")});
        QCOMPARE(storedQid().toInt(), 2);
    }

    // Only one question is armed at a time. The late answer to the first differs in both type and
    // qid, and the type is what the message reports.
    void laterQuestionReplacesTheArmedOne()
    {
        QScopedPointer<R2208Comunicator> c(create(nullptr));
        SignalLog log(c.data());
        QVERIFY(c->startSingleChoice());
        QVERIFY(c->startJudge());
        QTest::ignoreMessage(QtDebugMsg,
                             "ignore process while state is not matched, cur state: 2 recv state: 0");
        device()->feed("action:qa_report;data:qid=1&type=0&sid=1&answ=A#");
        device()->feed("action:qa_report;data:qid=2&type=2&sid=1&vote=Y#");
        QCOMPARE(log.events, QStringList{"decision_one(1,Y)"});
    }

    // Ending a question disarms it locally even when the command cannot be sent; the return value
    // tells only whether it went out.
    void endQuestionDisarms_data()
    {
        QTest::addColumn<bool>("sendWorks");
        QTest::newRow("sent") << true;
        QTest::newRow("link down") << false;
    }
    void endQuestionDisarms()
    {
        QFETCH(bool, sendWorks);
        QScopedPointer<R2208Comunicator> c(create(nullptr));
        SignalLog log(c.data());
        QVERIFY(c->startSingleChoice());
        device()->setSendResult(sendWorks);
        if (!sendWorks)
            QTest::ignoreMessage(QtWarningMsg, "station command not sent: action:qa_end");
        QCOMPARE(c->endQuestion(), sendWorks);
        QTest::ignoreMessage(QtDebugMsg, "ignore process while state is None");
        device()->feed("action:qa_report;data:qid=1&type=0&sid=1&answ=A#");
        QVERIFY(log.events.isEmpty());
    }

    // The stored string is passed to the factory unchanged, and "bluetooth" is used when there is
    // none. NET, DYNAMIC_NET and USB are the rows that do not count as Bluetooth; an empty string
    // and lower-case "net" do, since the comparison is exact.
    void transportFromSettings_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("bluetooth");
        QTest::newRow("no file") << QVariant() << "bluetooth" << true;
        QTest::newRow("bluetooth") << QVariant("bluetooth") << "bluetooth" << true;
        QTest::newRow("net") << QVariant("NET") << "NET" << false;
        QTest::newRow("dynamic") << QVariant("DYNAMIC_NET") << "DYNAMIC_NET" << false;
        QTest::newRow("usb") << QVariant("USB") << "USB" << false;
        QTest::newRow("empty") << QVariant("") << "" << true;
        QTest::newRow("case matters") << QVariant("net") << "net" << true;
    }
    void transportFromSettings()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, type);
        QFETCH(bool, bluetooth);
        setConf("r2208.conf", "device/type", stored);
        QScopedPointer<R2208Comunicator> c(create(nullptr));
        QCOMPARE(mRequestedTypes, QStringList{type});
        QCOMPARE(c->deviceType(), type);
        QCOMPARE(c->isBluetooth(), bluetooth);
    }

    void operationsReachTheTransport()
    {
        QScopedPointer<R2208Comunicator> c(create(nullptr));
        SignalLog log(c.data());
        QVERIFY(c->connectDevice(QStringLiteral("AA:BB")));
        QCOMPARE(device()->connectCalls(), QStringList{"AA:BB"});
        QCOMPARE(c->connectState(), 1);
        // A refused connect returns false without a state signal, which is why the event list at
        // the end holds only the changes to 1 and 0.
        device()->setConnectResult(false);
        QVERIFY(!c->connectDevice(QString()));
        c->startScan();
        c->stopScan();
        c->disconnectDevice();
        QCOMPARE(device()->scanStarts(), 1);
        QCOMPARE(device()->scanStops(), 1);
        QCOMPARE(device()->disconnectCalls(), 1);
        QCOMPARE(c->connectState(), 0);
        QCOMPARE(log.events, (QStringList{"connect_state_changed(1)", "connect_state_changed(0)"}));
    }

    // Texts and state numbers must come through unaltered and in order, and connectState() must
    // follow the last state the transport reported.
    void transportSignalsAreRelayed()
    {
        QScopedPointer<R2208Comunicator> c(create(nullptr));
        SignalLog log(c.data());
        FakeDevice *d = device();
        d->changeState(2);
        Q_EMIT d->device_scaned(QStringLiteral("type=DYNAMIC_NET&name=S&ip=127.0.0.2&mac=M"));
        Q_EMIT d->device_scan_error(QStringLiteral("本机未检测到蓝牙设备"));
        Q_EMIT d->device_scan_finished();
        Q_EMIT d->report_error(QStringLiteral("数据基站地址为空，请在设置中配置数据基站"));
        d->changeState(3);
        QCOMPARE(log.events, (QStringList{"connect_state_changed(2)",
                                          "device_scaned(type=DYNAMIC_NET&name=S&ip=127.0.0.2&mac=M)",
                                          "device_scan_error(本机未检测到蓝牙设备)", "device_scan_finished()",
                                          "report_error(数据基站地址为空，请在设置中配置数据基站)",
                                          "connect_state_changed(3)"}));
        QCOMPARE(c->connectState(), 3);
    }

    void switchingTransportReplacesIt()
    {
        setConf("r2208.conf", "device/type", "NET");
        QScopedPointer<R2208Comunicator> c(create(nullptr));
        SignalLog log(c.data());
        // Kept apart because device() returns the new transport after the switch. The QPointer
        // also shows when the old one has been deleted.
        QPointer<FakeDevice> old = device();
        old->changeState(2);
        old->feed("action:attence_report;da");

        // The fragment is 24 bytes long: 22 for "action:attence_report;" and 2 for "da".
        QTest::ignoreMessage(QtWarningMsg, "drop 24 bytes of a frame cut off by the lost link");
        c->setDeviceType(QStringLiteral("bluetooth"));
        QCOMPARE(mRequestedTypes, (QStringList{"NET", "bluetooth"}));
        QCOMPARE(c->deviceType(), QStringLiteral("bluetooth"));
        QVERIFY(c->isBluetooth());
        // The old device can still be read here because its deletion waits for the event loop;
        // deleting it at once would make this line fail.
        QCOMPARE(old->disconnectCalls(), 1);
        FakeDevice *now = device();
        QVERIFY(now != old);
        QCOMPARE(c->connectState(), 0);

        // The old transport is gone once the event loop has run, and says nothing until then.
        old->changeState(3);
        QTRY_VERIFY(old.isNull());

        // The new link starts with a clean buffer.
        now->feed("ta:mac=C1#");
        // The bytes before it would complete the fragment from the old link. Had that been kept,
        // the two would join to "action:attence_report;data:mac=C1#" and C1 would be reported;
        // only C2 may be.
        now->feed("action:attence_report;data:mac=C2#");
        QCOMPARE(log.events,
                 (QStringList{"connect_state_changed(2)", "connect_state_changed(0)", "attence_report(C2)"}));

        QVERIFY(c->unlockCard());
        QCOMPARE(now->sent(), QList<QByteArray>{command("action:unlock_card")});
        c->setDeviceType(QStringLiteral("NET"));
        QVERIFY(!c->isBluetooth());
    }

    // With a factory that returns null, each operation must cope with having no device: those with
    // a result return false, and the scan and disconnect calls simply return. No id is used up,
    // and a later setDeviceType() asks the factory again.
    void withoutATransportNothingGoesOut()
    {
        mMakeDevices = false;
        QScopedPointer<R2208Comunicator> c(create(nullptr));
        QTest::ignoreMessage(QtWarningMsg, "no transport for device type: bluetooth");
        QVERIFY(!c->connectDevice(QStringLiteral("00:11:22:33:44:55")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^station command not sent"));
        QVERIFY(!c->startSingleChoice());
        QVERIFY(!QFile::exists(ini("answer.ini")));
        QCOMPARE(c->connectState(), 0);
        c->startScan();
        c->stopScan();
        c->disconnectDevice();
        c->setDeviceType(QStringLiteral("NET"));
        QCOMPARE(mRequestedTypes, (QStringList{"bluetooth", "NET"}));
    }
};

QTEST_GUILESS_MAIN(TestR2208Comunicator)
#include "tst_r2208comunicator.moc"
