/*
 * Takes a communicator through questions, lost links, broken input and a change of transport, and
 * compares its signals with what the station was sent and sent back. Before each test init() makes
 * a new station that listens for connections and for searches. connectVia() then stores the
 * transport type, builds a communicator whose factory aims devices at that station, and waits
 * until both ends are up. The communicator is local to the test and so is destroyed before
 * cleanup() deletes the station.
 */
#include "fakestation.h"
#include "station/dynamicsocketwrapper.h"
#include "station/r2208comunicator.h"
#include "station/socketwrapper.h"
#include "station/transportfactory.h"
#include "testenv.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

// The station link end to end: the communicator with the real network transports, against a
// fake station on loopback.
class TestStationLink : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;
    // Lives from init() to cleanup(). The factory lambda reads this pointer each time it is
    // called, so no communicator may ask for a device after cleanup().
    FakeStation *mStation = nullptr;

    void setConf(const QString &key, const QVariant &value)
    {
        QSettings conf(mEnv->dataFile(QStringLiteral("r2208.conf")), QSettings::IniFormat);
        conf.setValue(key, value);
    }

    // The program's factory, with the fake station's ports and a short reconnect.
    R2208Comunicator *communicator()
    {
        return new R2208Comunicator([this](const QString &type, QObject *parent) {
            BaseDevice *device = TransportFactory::create(type, parent);
            // The casts give null for a device of another type, which is then returned unchanged.
            // The two checks are independent, so a device that is of both types gets both sets of
            // values.
            if (auto *tcp = qobject_cast<TcpDevice *>(device)) {
                tcp->setStationPort(mStation->port());
                tcp->setReconnectInterval(100);
            }
            if (auto *dynamic = qobject_cast<DynamicSocketWrapper *>(device)) {
                dynamic->setSearchPort(mStation->searchPort());
                dynamic->setRetryInterval(100);
            }
            return device;
        });
    }

    // A communicator of the given transport type, connected to the station.
    void connectVia(const QString &type, QScopedPointer<R2208Comunicator> &c)
    {
        setConf(QStringLiteral("device/type"), type);
        c.reset(communicator());
        // A failed QVERIFY or QTRY macro returns only from this helper, not from the test that
        // called it. That is why callers ask currentTestFailed() right afterwards and return
        // themselves.
        QVERIFY(c->connectDevice(mStation->mac()));
        QTRY_COMPARE_WITH_TIMEOUT(c->connectState(), 2, 5000);
        QTRY_VERIFY(mStation->isConnected());
    }

    // Turns each recorded signal into "card=answer", such as "C0DE0001=D", in the order the
    // signals came, so comparing the lists checks the order as well.
    static QStringList answers(const QSignalSpy &spy)
    {
        QStringList out;
        for (const QList<QVariant> &args : spy)
            out << args.at(0).toString() + QLatin1Char('=') + args.at(1).toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        mEnv = new TestEnv(0);
        // Both the search and the direct connect get loopback addresses. These keys are written
        // once for all tests; connectVia() rewrites just the type.
        setConf(QStringLiteral("device/broadcast"), FakeStation::loopbackBroadcast().toString());
        setConf(QStringLiteral("device/net_ip"), FakeStation::loopback().toString());
    }
    void cleanupTestCase() { delete mEnv; }
    void init()
    {
        // Nothing saved by the test before may reach this one: the expected commands count on the
        // first question having qid=1.
        QFile::remove(mEnv->dataFile(QStringLiteral("answer.ini")));
        mStation = new FakeStation;
        QVERIFY(mStation->listen());
        QVERIFY(mStation->listenSearch());
    }
    void cleanup()
    {
        delete mStation;
        mStation = nullptr;
    }

    void factoryMapsTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("transport");
        QTest::newRow("wired") << "NET"
                               << "SocketWrapper";
        QTest::newRow("searched") << "DYNAMIC_NET"
                                  << "DynamicSocketWrapper";
        QTest::newRow("bluetooth") << "bluetooth"
                                   << "BluetoothWrapper";
        QTest::newRow("usb") << "USB"
                             << "BluetoothWrapper";
        // The type is matched exactly, case included. "net" is not "NET" and ends at
        // BluetoothWrapper, like "USB" and the empty text.
        QTest::newRow("lower case") << "net"
                                    << "BluetoothWrapper";
        QTest::newRow("empty") << ""
                               << "BluetoothWrapper";
    }
    void factoryMapsTypes()
    {
        QFETCH(QString, type);
        QFETCH(QString, transport);
        QObject owner;
        BaseDevice *device = TransportFactory::create(type, &owner);
        QVERIFY(device);
        // The meta object names the class that was really created, so a subclass or a base class
        // in its place would be noticed.
        QCOMPARE(QString::fromLatin1(device->metaObject()->className()), transport);
        // The device has to belong to the given parent, which deletes it; here that happens when
        // owner goes out of scope.
        QCOMPARE(device->parent(), &owner);
    }

    void fortyCardsAnswerAQuestion_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("wired") << "NET";
        QTest::newRow("searched") << "DYNAMIC_NET";
    }
    void fortyCardsAnswerAQuestion()
    {
        QFETCH(QString, type);
        QScopedPointer<R2208Comunicator> c;
        connectVia(type, c);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(c->connectState(), 2);
        QSignalSpy answered(c.data(), &R2208Comunicator::answer_one);

        QVERIFY(c->startSingleChoice());
        QTRY_COMPARE(mStation->commands(), QList<QByteArray>{"action:qa_start;data:qid=1&type=0"});

        // The forty reports go out in a single send, so frames arrive run together and have to be
        // cut apart. The answers go round by i % 4: card 0 gives A, card 3 gives D, card 4 gives A
        // again.
        QByteArray burst;
        QStringList expected;
        for (int i = 0; i < 40; ++i) {
            const QString answer = QString(QLatin1Char(char('A' + i % 4)));
            burst += FakeStation::answerReport(1, 0, FakeStation::cardId(i), answer);
            expected << FakeStation::cardId(i) + QLatin1Char('=') + answer;
        }
        QVERIFY(mStation->send(burst));
        QTRY_COMPARE(answered.size(), 40);
        QCOMPARE(answers(answered), expected);

        QVERIFY(c->endQuestion());
        // Waits for the second command before looking at the last one, which until then is still
        // the qa_start.
        QTRY_COMPARE(mStation->commands().size(), 2);
        QCOMPARE(mStation->commands().last(), QByteArray("action:qa_end"));
    }

    void virtualCardsAnswerEveryQuestion()
    {
        QScopedPointer<R2208Comunicator> c;
        connectVia(QStringLiteral("NET"), c);
        if (QTest::currentTestFailed())
            return;
        mStation->setVirtualCards(40, 200);
        QSignalSpy answered(c.data(), &R2208Comunicator::answer_one);
        QSignalSpy voted(c.data(), &R2208Comunicator::decision_one);

        QVERIFY(c->startMultipleChoice());
        QTRY_COMPARE(answered.size(), 40);
        // Forty signals could also come from fewer cards answering twice; the set counts each card
        // once.
        QSet<QString> cards;
        for (const QList<QVariant> &args : answered) {
            cards << args.at(0).toString();
            // Accepts each letter at most once and in alphabetical order: "ACD" passes, "CA" does
            // not. The pattern also matches an empty text, hence the second condition.
            QVERIFY2(QRegularExpression("^A?B?C?D?$").match(args.at(1).toString()).hasMatch() &&
                         !args.at(1).toString().isEmpty(),
                     qPrintable(args.at(1).toString()));
        }
        QCOMPARE(cards.size(), 40);

        QVERIFY(c->startJudge());
        QTRY_COMPARE(voted.size(), 40);
        for (const QList<QVariant> &args : voted)
            QVERIFY(args.at(1).toString() == QLatin1String("Y") ||
                    args.at(1).toString() == QLatin1String("N"));
        // Judge answers come through decision_one as Y or N and must not show up in answer_one as
        // well.
        QCOMPARE(answered.size(), 40);

        // Ending the question stops the cards that have not answered yet.
        QVERIFY(c->startSingleChoice());
        QVERIFY(c->endQuestion());
        // Read straight after endQuestion(), before the event loop is entered again, so an answer
        // let through later would raise the count.
        const int sofar = answered.size();
        QTest::qWait(400);
        QCOMPARE(answered.size(), sofar);
    }

    // The link drops in a running question, the station restarted meanwhile and forgot it: the
    // question is started again, with its id, on the new link, and the cards that had not
    // answered are heard. A station that kept the question says it is busy with it, which ends
    // nothing; the station's real finish still does.
    void runningQuestionGoesOnOverANewLink_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("wired") << "NET";
        QTest::newRow("searched") << "DYNAMIC_NET";
    }
    void runningQuestionGoesOnOverANewLink()
    {
        QFETCH(QString, type);
        QScopedPointer<R2208Comunicator> c;
        connectVia(type, c);
        if (QTest::currentTestFailed())
            return;
        QSignalSpy answered(c.data(), &R2208Comunicator::answer_one);
        QSignalSpy finished(c.data(), &R2208Comunicator::qa_finish);
        QVERIFY(c->startSingleChoice());
        const QByteArray start("action:qa_start;data:qid=1&type=0");
        QTRY_COMPARE(mStation->commands(), QList<QByteArray>{start});
        // Cards 0 to 12 answer by hand, before the virtual cards are switched on, so exactly 13
        // answers belong to the first link.
        for (int i = 0; i < 13; ++i)
            QVERIFY(mStation->send(FakeStation::answerReport(1, 0, FakeStation::cardId(i), QStringLiteral("A"))));
        QTRY_COMPARE(answered.size(), 13);

        // Set before the restart, so that the cards are ready when the question arrives on the new
        // link.
        mStation->setVirtualCards(40, 100);
        mStation->restart();
        QTRY_COMPARE_WITH_TIMEOUT(mStation->connectionCount(), 2, 10000);
        // The station's command list outlives restart(), so it shows both starts. They are the
        // same text, which means the question kept qid=1.
        QTRY_COMPARE(mStation->commands(), (QList<QByteArray>{start, start}));
        QSet<QString> cards;
        // 13 answers from the first link and 40 from the second make 53. The first 13 cards answer
        // again, so there are still just 40 different ones.
        QTRY_VERIFY(answered.size() >= 53);
        for (const QList<QVariant> &args : answered)
            cards << args.at(0).toString();
        QCOMPARE(cards.size(), 40);
        // The value is already 2 while question 1 runs, so it is the id the next question would
        // get. Had the second start used up an id, it would be 3.
        QCOMPARE(c->currentQid(), 2);

        // The busy report goes first on the same link, so it has been handled by the time the real
        // finish is seen. If it counted as an end, finished would hold two entries.
        QVERIFY(mStation->send(FakeStation::report(QStringLiteral("action:qa_finish;data:error=771"))));
        QVERIFY(mStation->send(FakeStation::report(QStringLiteral("action:qa_finish;"))));
        QTRY_VERIFY(!finished.isEmpty());
        QCOMPARE(finished.first().at(0).toInt(), 0);
        QCOMPARE(finished.size(), 1);

        // Once it is over, a new link starts nothing.
        mStation->restart();
        QTRY_COMPARE_WITH_TIMEOUT(mStation->connectionCount(), 3, 10000);
        QTRY_COMPARE(c->connectState(), 2);
        // Serves as a marker: a question started again on the third link would come before this
        // command and make the list four entries long instead of three.
        QVERIFY(c->requestTerminalInfo());
        QTRY_COMPARE(mStation->commands().size(), 3);
        QCOMPARE(mStation->commands().last(), QByteArray("action:terminal_info_req"));
    }

    void badInputFromTheStation()
    {
        QScopedPointer<R2208Comunicator> c;
        connectVia(QStringLiteral("DYNAMIC_NET"), c);
        if (QTest::currentTestFailed())
            return;
        QSignalSpy answered(c.data(), &R2208Comunicator::answer_one);
        QSignalSpy states(c.data(), &R2208Comunicator::connect_state_changed);
        QVERIFY(c->startSingleChoice());

        // The 200 KiB report without an end is more than the framer keeps, so the warning has to
        // come; the test fails without it.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^drop \\d+ bytes from the station without a whole frame"));
        QVERIFY(mStation->send("\x01\x02garbage\r\n\xFF#"));
        QVERIFY(mStation->send("action:qa_report;data:" + QByteArray(200 * 1024, 'x')));
        // The leading "#" closes what is left of the endless report, so that the report after it
        // starts clean.
        QVERIFY(mStation->send("#action:qa_report;data:qid=1&type=0&sid=C0DE0001&answ=D#"));
        // An unknown action in front must not disturb the report behind it, which is cut in the
        // middle of "type" and completed by the next send.
        QVERIFY(mStation->send("action:nonsense;#action:qa_report;data:qid=1&ty"));
        QVERIFY(mStation->send("pe=0&sid=C0DE0002&answ=A#"));
        QTRY_COMPARE(answered.size(), 2);
        QCOMPARE(answers(answered), (QStringList{"C0DE0001=D", "C0DE0002=A"}));

        // The link is still up and still carries commands.
        QVERIFY(states.isEmpty());
        QVERIFY(c->requestTerminalInfo());
        QTRY_COMPARE(mStation->commands().last(), QByteArray("action:terminal_info_req"));
    }

    void frameCutOffByADropIsNotJoinedToTheNextLink()
    {
        QScopedPointer<R2208Comunicator> c;
        connectVia(QStringLiteral("NET"), c);
        if (QTest::currentTestFailed())
            return;
        QSignalSpy answered(c.data(), &R2208Comunicator::answer_one);
        QVERIFY(c->startSingleChoice());
        QVERIFY(mStation->send("action:qa_report;data:qid=77&type=0&sid=C0DE"));
        // Gives the partial report time to arrive. If the link dropped first, there would be
        // nothing to throw away and the expected warning would not come.
        QTest::qWait(50);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^drop \\d+ bytes of a frame cut off by the lost link"));
        mStation->dropConnection();
        // Waiting for the state alone could be met by the old link's 2, before the drop is
        // noticed; the second connection proves that the link is new.
        QTRY_COMPARE(mStation->connectionCount(), 2);
        QTRY_COMPARE(c->connectState(), 2);
        QTRY_VERIFY(mStation->isConnected());
        QVERIFY(
            mStation->send(FakeStation::answerReport(1, 0, QStringLiteral("C0DE0009"), QStringLiteral("B"))));
        // If the remains "sid=C0DE" were put in front of this report, the card and answer would
        // not come out as C0DE0009=B.
        QTRY_COMPARE(answered.size(), 1);
        QCOMPARE(answers(answered), QStringList{"C0DE0009=B"});
    }

    void switchingTransportClosesTheLink()
    {
        QScopedPointer<R2208Comunicator> c;
        connectVia(QStringLiteral("NET"), c);
        if (QTest::currentTestFailed())
            return;
        QSignalSpy states(c.data(), &R2208Comunicator::connect_state_changed);
        c->setDeviceType(QStringLiteral("bluetooth"));
        QTest::qWait(400); // several reconnect intervals of the old transport
        QList<int> seen;
        for (const QList<QVariant> &args : states)
            seen << args.at(0).toInt();
        // The same 0, 3, 0 that disconnectDevice() gives. The old transport's states are still
        // passed on while it closes, and no further attempt follows in the four intervals waited.
        QCOMPARE(seen, (QList<int>{0, 3, 0}));
        QCOMPARE(c->connectState(), 0);
        QTRY_VERIFY(!mStation->isConnected());
        QCOMPARE(mStation->connectionCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestStationLink)
#include "tst_stationlink.moc"
