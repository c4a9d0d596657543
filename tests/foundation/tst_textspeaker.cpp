#include "foundation/textspeaker.h"
#include "platform/speechservice.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextToSpeech>
#include <QtTest>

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
