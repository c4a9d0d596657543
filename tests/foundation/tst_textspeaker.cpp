#include "foundation/textspeaker.h"
#include "platform/speechservice.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextToSpeech>
#include <QThread>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// A stand-in for the user's speech service on a socket of the test's own, speaking its line
// protocol as far as a client needs: the module and voice lists, settings, and texts to say. It
// serves from a thread of its own, as the engine's client waits for its answers.
class FakeSpeechService
{
public:
    enum class Kind {
        Speaks,     // one voice module, takes texts
        NoModule,   // answers, but has no voice module
        EndsMidway, // ends every connection at the module list, as a server that is quitting
    };

    explicit FakeSpeechService(const QString &socketPath)
    {
        mServer.moveToThread(&mThread);
        QObject::connect(&mServer, &QLocalServer::newConnection, &mServer, [this] {
            while (QLocalSocket *client = mServer.nextPendingConnection()) {
                const QMutexLocker lock(&mMutex);
                ++mConnections;
                auto text = std::make_shared<std::optional<QByteArray>>();
                QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
                QObject::connect(client, &QLocalSocket::readyRead, client, [this, client, text] {
                    while (client->canReadLine())
                        answer(client, client->readLine().trimmed(), *text);
                });
            }
        });
        mThread.start();
        QMetaObject::invokeMethod(
            &mServer, [this, socketPath] { mListening = mServer.listen(socketPath); },
            Qt::BlockingQueuedConnection);
    }
    ~FakeSpeechService()
    {
        QMetaObject::invokeMethod(
            &mServer, [this] { mServer.close(); }, Qt::BlockingQueuedConnection);
        mThread.quit();
        mThread.wait();
    }

    bool listening() const { return mListening; }
    void setKind(Kind kind)
    {
        const QMutexLocker lock(&mMutex);
        mKind = kind;
    }
    int connections() const
    {
        const QMutexLocker lock(&mMutex);
        return mConnections;
    }
    QStringList said() const
    {
        const QMutexLocker lock(&mMutex);
        return mSaid;
    }

private:
    // `text` holds a text being received, line by line up to a lone dot.
    void answer(QLocalSocket *client, const QByteArray &line, std::optional<QByteArray> &text)
    {
        const QMutexLocker lock(&mMutex);
        if (text) {
            if (line != ".") {
                *text += (text->isEmpty() ? "" : "\n") + line;
                return;
            }
            mSaid << QString::fromUtf8(*text);
            text.reset();
            client->write("225-" + QByteArray::number(mSaid.size()) + "\r\n225 OK MESSAGE QUEUED\r\n");
            return;
        }
        const QByteArray command = line.toUpper();
        if (command == "LIST OUTPUT_MODULES") {
            if (mKind == Kind::EndsMidway) {
                client->abort();
                return;
            }
            client->write(mKind == Kind::Speaks ? "250-espeak-ng\r\n250-dummy\r\n250 OK MODULE LIST SENT\r\n"
                                                : "250-dummy\r\n250 OK MODULE LIST SENT\r\n");
        } else if (command == "GET OUTPUT_MODULE") {
            client->write(mKind == Kind::Speaks ? "251-espeak-ng\r\n251 OK GET RETURNED\r\n"
                                                : "251-dummy\r\n251 OK GET RETURNED\r\n");
        } else if (command == "LIST SYNTHESIS_VOICES") {
            client->write("249-zh\tzh\tnone\r\n249 OK VOICE LIST SENT\r\n");
        } else if (command == "SPEAK") {
            text.emplace();
            client->write("230 OK RECEIVING DATA\r\n");
        } else {
            client->write("200 OK\r\n");
        }
    }

    QThread mThread;
    QLocalServer mServer;
    bool mListening = false;
    mutable QMutex mMutex;
    Kind mKind = Kind::Speaks;
    int mConnections = 0;
    QStringList mSaid;
};

} // namespace

// The silent path: a machine or test run without a speech engine must neither fail nor wait. What
// an installed engine says is not checked here; no test depends on a sound device.
class TestTextSpeaker : public QObject
{
    Q_OBJECT

    // The longest the speech service may take to come up.
    static constexpr int kServiceStartMs = 60000;

private Q_SLOTS:
    void silentWithoutAnEngine()
    {
        TextSpeaker speaker(QStringLiteral("no-such-engine"));
        QVERIFY(!speaker.hasEngine());
        QElapsedTimer timer;
        timer.start();
        speaker.Speak(QString());
        speaker.Speak(QStringLiteral("张三获得1枚小红花"));
        QVERIFY(timer.elapsed() < 1000);
    }

    // Quitting the program while a long sentence is being said (or while the engine is still
    // connecting to the speech service) cancels it at once rather than waiting for its end.
    void quittingWhileSpeakingDoesNotWait()
    {
        if (!QTextToSpeech::availableEngines().contains(QStringLiteral("speechd")))
            QSKIP("no speech service installed");
        QElapsedTimer timer;
        {
            TextSpeaker speaker(QStringLiteral("speechd"));
            QVERIFY(speaker.hasEngine());
            // Nothing of the engine runs before the first text: start-up never pays for it.
            QVERIFY(!speaker.engineStarted());
            speaker.Speak(QStringLiteral("同学们请注意，这是一段很长的通知，请大家认真听完。").repeated(20));
            QVERIFY(speaker.engineStarted());
            // The engine connected and the sentence on its way (more than a minute of speech). The
            // speech service starts its voice modules first: on a loaded machine that took 11 s.
            QTRY_VERIFY_WITH_TIMEOUT(speaker.engineReady(), kServiceStartMs);
            timer.start();
        }
        // Its own waits are kStopWaitMs and kServiceEndWaitMs; a loaded machine may take several
        // times that, still far from the sentence's end.
        qInfo() << "quit while speaking took" << timer.elapsed() << "ms";
        QVERIFY2(timer.elapsed() < 10 * (TextSpeaker::kStopWaitMs + TextSpeaker::kServiceEndWaitMs),
                 qPrintable(QString::number(timer.elapsed())));
    }

    // Quitting ends only the speech service the engine started, never one of the same user's
    // started after it (a screen reader's, another session's): here a stand-in by that name.
    void quittingSparesAServiceStartedLater()
    {
        if (!QTextToSpeech::availableEngines().contains(QStringLiteral("speechd")))
            QSKIP("no speech service installed");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString standIn = folder.filePath(QStringLiteral("speech-dispatcher"));
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), standIn));
        QProcess later;
        {
            TextSpeaker speaker(QStringLiteral("speechd"));
            QVERIFY(speaker.hasEngine());
            speaker.Speak(QString());
            // The stand-in comes after the engine's start.
            QTRY_VERIFY_WITH_TIMEOUT(speaker.engineReady(), kServiceStartMs);
            later.start(standIn, {QStringLiteral("60")});
            QVERIFY(later.waitForStarted());
            QTRY_VERIFY(SpeechService::running().contains(later.processId()));
        }
        QVERIFY(SpeechService::running().contains(later.processId()));
        QCOMPARE(later.state(), QProcess::Running);
        later.kill();
        later.waitForFinished();
    }

    // The speech engine is given a service only once the service has answered as one that can
    // speak: the engine's library dies on a connection that breaks while it starts (a server
    // quitting, ended or crashed), and a program that speaks must outlive that. A text that
    // found no service to speak with tries again.
    void speaksOnlyThroughAServiceThatAnswers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("speaks");
        QTest::newRow("speaks") << int(FakeSpeechService::Kind::Speaks) << true;
        QTest::newRow("no voice module") << int(FakeSpeechService::Kind::NoModule) << false;
        QTest::newRow("ends while the engine starts") << int(FakeSpeechService::Kind::EndsMidway) << false;
    }
    void speaksOnlyThroughAServiceThatAnswers()
    {
        if (!QTextToSpeech::availableEngines().contains(QStringLiteral("speechd")))
            QSKIP("no speech engine installed");
        QFETCH(int, kind);
        QFETCH(bool, speaks);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString socketPath = folder.filePath(QStringLiteral("speechd.sock"));
        FakeSpeechService service(socketPath);
        service.setKind(FakeSpeechService::Kind(kind));
        QVERIFY(service.listening());
        // The engine's library reads where its service is, and what starts one, from these.
        qputenv("SPEECHD_ADDRESS", "unix_socket:" + socketPath.toLocal8Bit());
        qputenv("SPEECHD_CMD", "/bin/false");
        const auto restore = qScopeGuard([] {
            qunsetenv("SPEECHD_ADDRESS");
            qunsetenv("SPEECHD_CMD");
        });

        TextSpeaker speaker(QStringLiteral("speechd"));
        speaker.Speak(QStringLiteral("请开始答题"));
        QTRY_VERIFY_WITH_TIMEOUT(speaker.engineReady(), kServiceStartMs);
        QVERIFY(service.connections() > 0);
        if (speaks)
            QTRY_COMPARE(service.said(), QStringList{QStringLiteral("请开始答题")});
        else
            QVERIFY(service.said().isEmpty());

        // The service mended, the next text is said.
        service.setKind(FakeSpeechService::Kind::Speaks);
        speaker.Speak(QStringLiteral("张三获得1枚小红花"));
        QTRY_VERIFY(service.said().endsWith(QStringLiteral("张三获得1枚小红花")));
    }

    void processSpeakerFollowsTheEnvironment()
    {
        // The test runner sets ANSWER_SPEECH_ENGINE=none.
        if (qEnvironmentVariable("ANSWER_SPEECH_ENGINE") != QLatin1String("none"))
            QSKIP("run through CTest");
        QVERIFY(!TextSpeaker::instance()->hasEngine());
        QCOMPARE(TextSpeaker::instance(), TextSpeaker::instance());
        TextSpeaker::instance()->Speak(QString());
    }
};

QTEST_GUILESS_MAIN(TestTextSpeaker)
#include "tst_textspeaker.moc"
