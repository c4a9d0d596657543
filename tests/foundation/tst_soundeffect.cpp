// Sounds: Qt Multimedia stays out of the process until the first sound plays, the plugin over it
// is then found and plays (silently on a machine without an audio device), and every start and
// stop reaches the monitor whether heard or not.
#include "foundation/soundeffect.h"
#include "foundation/soundmonitor.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

bool multimediaMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("libQt5Multimedia");
}

} // namespace

class TestSoundEffect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        // The test runner keeps sounds off; this test is about the engine itself.
        qunsetenv("ANSWER_SOUND");
    }

    void loadsOnFirstSound()
    {
        QSignalSpy started(SoundMonitor::instance(), &SoundMonitor::started);
        QSignalSpy stopped(SoundMonitor::instance(), &SoundMonitor::stopped);
        SoundEffect effect;
        effect.setSource(QUrl(QStringLiteral("qrc:/sound/upgrade.wav")));
        QVERIFY(QFile::exists(QStringLiteral(":/sound/upgrade.wav")));
        QVERIFY(!multimediaMapped());

        effect.play();
        QVERIFY(SoundEffect::engineAvailable());
        QVERIFY(multimediaMapped());
        // Again from the start, then stopped.
        effect.play();
        effect.stop();
        QCOMPARE(started.count(), 2);
        QCOMPARE(started.first().at(0).toUrl(), QUrl(QStringLiteral("qrc:/sound/upgrade.wav")));
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped.first().at(0).toUrl(), QUrl(QStringLiteral("qrc:/sound/upgrade.wav")));
        // A sound that never played stops without a player.
        SoundEffect idle;
        idle.setSource(QUrl(QStringLiteral("qrc:/sound/none.wav")));
        idle.stop();
        QCOMPARE(stopped.count(), 2);
        QTest::qWait(200);
    }
};

QTEST_MAIN(TestSoundEffect)
#include "tst_soundeffect.moc"
