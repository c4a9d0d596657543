// Sounds: Qt Multimedia stays out of the process until the first sound plays, the plugin over it
// is then found and plays (silently on a machine without an audio device), and every start and
// stop reaches the monitor whether heard or not.
#include "platform/soundeffect.h"
#include "platform/soundmonitor.h"
#include "testenv.h"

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
        SoundEffect::setPluginDirectory(TestEnv::binaryDir() + QStringLiteral("/app/plugins"));
    }

    void loadsOnFirstSound()
    {
        const QString source = QStringLiteral(":/sound/upgrade.wav");
        QSignalSpy started(SoundMonitor::instance(), &SoundMonitor::started);
        QSignalSpy stopped(SoundMonitor::instance(), &SoundMonitor::stopped);
        SoundEffect effect(source);
        QVERIFY(QFile::exists(source));
        QVERIFY(!multimediaMapped());

        effect.play();
        QVERIFY(multimediaMapped());
        // Again from the start, then stopped.
        effect.play();
        effect.stop();
        QCOMPARE(started.count(), 2);
        QCOMPARE(started.first().at(0).toString(), source);
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped.first().at(0).toString(), source);
        // A sound that never played stops without a player.
        SoundEffect idle(QStringLiteral(":/sound/none.wav"));
        idle.stop();
        QCOMPARE(stopped.count(), 2);
        QTest::qWait(200);
    }
};

QTEST_MAIN(TestSoundEffect)
#include "tst_soundeffect.moc"
