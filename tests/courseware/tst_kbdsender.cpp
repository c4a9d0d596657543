/*
 * Checks the key events KbdSender produces and the log lines left when no X server takes them.
 * Each data row names a call, which is looked up in a table of member function pointers and run on
 * a fresh sender while a RecordingInput collects the events. The last test creates no
 * RecordingInput, so the same calls end in the log, which LogCapture reads.
 */
#include "kbdsendercalls.h"
#include "logcapture.h"
#include "platform/syntheticinput.h"
#include "platform/windowcontrol.h"
#include "recordinginput.h"

#include <QtTest>

// The key strokes of KbdSender as the input stand-in receives them, and what the stand-ins do
// where there is no X server (the offscreen platform of these tests): log, and nothing else.
class TestKbdSender : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void strokes_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("F5") << "sendF5" << QStringList{"F5 down", "F5 up"};
        QTest::newRow("page down") << "sendPageDown" << QStringList{"Next down", "Next up"};
        QTest::newRow("page up") << "sendPageUp" << QStringList{"Prior down", "Prior up"};
        QTest::newRow("play/pause") << "sendMediaPlayPause"
                                    << QStringList{"XF86AudioPlay down", "XF86AudioPlay up"};
        QTest::newRow("volume down") << "sendVolumeDown"
                                     << QStringList{"XF86AudioLowerVolume down", "XF86AudioLowerVolume up"};
        QTest::newRow("mute") << "sendVolumeMute" << QStringList{"XF86AudioMute down", "XF86AudioMute up"};
        QTest::newRow("volume up") << "sendVolumeUp"
                                   << QStringList{"XF86AudioRaiseVolume down", "XF86AudioRaiseVolume up"};
        // The modifier encloses the key: Control_L goes down first and comes up last, so
        // KP_Subtract is both pressed and released while Ctrl is held.
        QTest::newRow("ctrl minus") << "sendCtrlMinus"
                                    << QStringList{"Control_L down", "KP_Subtract down", "KP_Subtract up",
                                                   "Control_L up"};
        QTest::newRow("ctrl plus") << "sendCtrlPlus"
                                   << QStringList{"Control_L down", "KP_Add down", "KP_Add up",
                                                  "Control_L up"};
    }

    // Each call is one sequence, in the order of its events.
    void strokes()
    {
        QFETCH(QString, call);
        QFETCH(QStringList, events);
        // Declared before the sender, so it is in place for the first stroke and is destroyed
        // after the sender.
        RecordingInput input;
        KbdSender keys;
        const QMap<QString, KbdSenderCall> calls = kbdSenderCalls();
        // A misspelt name must stop here: value() would return a null member pointer, and calling
        // through that is undefined.
        QVERIFY(calls.contains(call));
        (keys.*calls.value(call))();
        QCOMPARE(input.events(), events);
        QCOMPARE(input.sends(), 1);
    }

    void withoutXServerOnlyLogged()
    {
        // With a live X server the calls below would not take the logged path.
        QVERIFY(!WindowControl::isLive());
        LogCapture log;
        KbdSender keys;
        keys.sendCtrlPlus();
        QVERIFY(log.contains(QStringLiteral(
            "synthetic input: Control_L down, KP_Add down, KP_Add up, Control_L up (no X server)")));
        QCOMPARE(WindowControl::activeWindow(), quint32(0));
        QVERIFY(log.contains(QStringLiteral("window control: the window in front (no X server)")));
        // The id is logged in hexadecimal without its prefix: 0x2a00005 appears as 2a00005.
        WindowControl::closeWindow(0x2a00005);
        QVERIFY(log.contains(QStringLiteral("window control: close 2a00005 (no X server)")));
    }
};

QTEST_MAIN(TestKbdSender)
#include "tst_kbdsender.moc"
