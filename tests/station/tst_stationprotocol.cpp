/*
 * Checks the text side of the station protocol without a socket: commands being built, key=value
 * texts read and joined, state codes turned into messages, frames cut out of a byte stream, and
 * received bytes made printable. Commands start with 0xFE and have no end mark, while reports run
 * from "action:" to "#". Most tests come in pairs, where the slot ending in _data fills the rows
 * that its namesake fetches one at a time. Each test builds its own objects, so their order does
 * not matter.
 */
#include "common/peertext.h"
#include "station/keyvaluepairs.h"
#include "station/processor.h"
#include "station/reportframer.h"
#include "station/stationcommandbuilder.h"

#include <QtTest>

using Pairs = QMap<QString, QString>;
// The alias also keeps the comma of the template out of the macro, which would otherwise see two
// arguments.
Q_DECLARE_METATYPE(Pairs)

class TestStationProtocol : public QObject
{
    Q_OBJECT

private:
    // One chunk can complete several frames, so this takes until takeFrame() returns false. Bytes
    // of an unfinished frame stay in the framer for the next append().
    static QList<QByteArray> framesOf(ReportFramer &framer)
    {
        QList<QByteArray> frames;
        QByteArray frame;
        while (framer.takeFrame(&frame))
            frames << frame;
        return frames;
    }

private Q_SLOTS:
    void commandFrames_data()
    {
        StationCommandBuilder b;
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("text");
        // The kinds of question differ only in the type number: 0 single choice, 1 preempt, 2
        // judge, 3 multiple choice. The qid is written in decimal as it was passed.
        QTest::newRow("single choice")
            << b.singleChoice(1) << QByteArray("action:qa_start;data:qid=1&type=0");
        QTest::newRow("preempt") << b.preempt(42) << QByteArray("action:qa_start;data:qid=42&type=1");
        QTest::newRow("judge") << b.judge(200) << QByteArray("action:qa_start;data:qid=200&type=2");
        QTest::newRow("multiple choice")
            << b.multipleChoice(255) << QByteArray("action:qa_start;data:qid=255&type=3");
        QTest::newRow("qa end") << b.qaEnd() << QByteArray("action:qa_end");
        QTest::newRow("attendance") << b.attenceStart() << QByteArray("action:attence_start");
        QTest::newRow("lock") << b.lockCard(2700)
                              << QByteArray("action:lock_card;data:auto_unlock_delay=2700");
        // A delay of 0 is still written out; the pair is not left away.
        QTest::newRow("lock zero") << b.lockCard(0)
                                   << QByteArray("action:lock_card;data:auto_unlock_delay=0");
        QTest::newRow("unlock") << b.unlockCard() << QByteArray("action:unlock_card");
        QTest::newRow("shake start") << b.shakeStart() << QByteArray("action:shake_start");
        QTest::newRow("shake end") << b.shakeEnd() << QByteArray("action:shake_end");
        QTest::newRow("terminal info") << b.terminalInfoReq() << QByteArray("action:terminal_info_req");
    }
    void commandFrames()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, text);
        QCOMPARE(frame, QByteArray(1, char(0xFE)) + text);
    }

    void keyValuePairs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Pairs>("expected");
        // The later a=2 replaces a=1, "b=" gives an empty value and "=c" an empty key. "d" has no
        // equals sign and "e=f=g" has two, so both are dropped.
        QTest::newRow("odd parts") << "a=1&b=&=c&d&e=f=g&a=2" << Pairs{{"a", "2"}, {"b", ""}, {"", "c"}};
        QTest::newRow("empty") << "" << Pairs{};
        // Spaces belong to the key and the value, and percent codes are not decoded.
        QTest::newRow("no trimming") << " k = v &x=%20" << Pairs{{" k ", " v "}, {"x", "%20"}};
        QTest::newRow("empty parts") << "&&a=1&" << Pairs{{"a", "1"}};
    }
    void keyValuePairs()
    {
        QFETCH(QString, text);
        QFETCH(Pairs, expected);
        Pairs out;
        parseKeyValuePairs(text, out);
        QCOMPARE(out, expected);
    }

    // An entry is joined as it is read back; a value that would add or replace pairs of it (a
    // station named "R2208-01&type=bluetooth&addr=66:...") makes no entry at all.
    void joinedPairs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("joined");
        QTest::newRow("plain") << "R2208-01"
                               << "type=bluetooth&name=R2208-01&addr=00:1a";
        QTest::newRow("Chinese, spaces") << "一号 基站"
                                         << "type=bluetooth&name=一号 基站&addr=00:1a";
        QTest::newRow("empty") << ""
                               << "type=bluetooth&name=&addr=00:1a";
        QTest::newRow("ampersand") << "R2208-01&type=bluetooth&addr=66:55:44:33:22:11"
                                   << "";
        // Joined, this would read "name=R2208=x", a part with two equals signs, which the parser
        // drops; the name would be lost on the way back.
        QTest::newRow("equals") << "R2208=x"
                                << "";
    }
    void joinedPairs()
    {
        QFETCH(QString, name);
        QFETCH(QString, joined);
        // The pairs come out in the order given here: type, name, addr. Sorted by key, as a QMap
        // would hold them, addr would be first.
        const QString entry = joinKeyValuePairs({{QStringLiteral("type"), QStringLiteral("bluetooth")},
                                                 {QStringLiteral("name"), name},
                                                 {QStringLiteral("addr"), QStringLiteral("00:1a")}});
        QCOMPARE(entry, joined);
        // An empty text stands for a refused entry, so there is nothing to read back.
        if (joined.isEmpty())
            return;
        Pairs back;
        parseKeyValuePairs(entry, back);
        QCOMPARE(back.value(QStringLiteral("name")), name);
        QCOMPARE(back.value(QStringLiteral("addr")), QStringLiteral("00:1a"));
    }

    // The parser writes into the map it is given: "keep" stays and "a" is replaced. A caller that
    // wants only the pairs of the text has to pass an empty map.
    void keyValuePairsAddToTheMap()
    {
        Pairs out{{"keep", "1"}, {"a", "old"}};
        parseKeyValuePairs(QStringLiteral("a=new"), out);
        QCOMPARE(out, (Pairs{{"keep", "1"}, {"a", "new"}}));
    }

    void stateMessages_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        const QList<QPair<int, QString>> table = {
            {0, "正常"},
            {1, "休息日"},
            {2, "课间休息时间"},
            {3, "无白名单数据"},
            {4, "正在课堂模式"},
            {5, "获取不到白名单"},
            {6, "白名单获取格式错误"},
            {7, "正在获取系统时间"},
            {257, "蓝牙错误"},
            {512, "工厂模式中"},
            {769, "学生考勤中"},
            {771, "答题过程中"},
            {773, "答题结束处理中"},
            {776, "查询计步数据中"},
            {933, "发送课表中"},
            {934, "发送新增课程编码中"},
            {936, "发送小红花中"},
            {938, "发送留言中"},
            {939, "发送上下课提醒"},
            {1030, "控制教师灯中"},
            {1041, "控制教师灯是否允许触摸"},
            {1288, "升级查询版本"},
            {1296, "升级确认中"},
            {1298, "升级状态监听中"},
            {1392, "升级2275中"},
            {1411, "升级2273中"},
            {1424, "升级3319中"},
            {1555, "校时中"},
            {1812, "收集小红花中"},
            {1813, "老师考勤中"},
            {2048, "控制教室智能灯开关中"},
            {2049, "获取教室智能灯开关状态中"},
            {2050, "升级教师智能灯开关中"},
            {2051, "主动上报教室灯开关状态信息中"},
            {2304, "控制智能门锁中"},
            {2305, "查询智能门锁状态中"},
            {2306, "获取智能门锁版本中"},
            {2307, "设置智能门锁状态属性中"},
            {2308, "主动上报智能门锁状态中"},
            {2309, "主动上报智能门锁电池电量中"},
        };
        // Guards the table itself: a row lost or added in an edit is noticed here.
        QCOMPARE(table.size(), 40);
        for (const auto &row : table)
            QTest::newRow(qPrintable(QString::number(row.first))) << QString::number(row.first) << row.second;
        // Text that is no number counts as code 0 and so gives the message for 0, not the one for
        // unknown codes.
        QTest::newRow("unreadable reads as 0") << "abc"
                                               << "正常";
        QTest::newRow("empty reads as 0") << ""
                                          << "正常";
        QTest::newRow("unknown") << "999"
                                 << "未知错误码: 999";
        // The lookup uses the number 999, but the message repeats the text as it was received,
        // zero included.
        QTest::newRow("unknown keeps its text") << "0999"
                                                << "未知错误码: 0999";
        // Read as decimal, so the leading zero does not make it octal: "0769" is 769.
        QTest::newRow("leading zero") << "0769"
                                      << "学生考勤中";
        QTest::newRow("trailing text is unreadable") << "769x"
                                                     << "正常";
        // Hex 301 is 769, which has a message of its own; getting the message for 0 instead shows
        // that the prefix is not understood.
        QTest::newRow("hex text is unreadable") << "0x301"
                                                << "正常";
        // A sign is readable, so this is an unknown code and not a 0.
        QTest::newRow("negative") << "-1"
                                  << "未知错误码: -1";
    }
    void stateMessages()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        Processor processor;
        QCOMPARE(processor.stateMessage(code), message);
    }

    void framerCutsFrames_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QByteArray>>("frames");
        // The number of bytes the framer still holds after the last chunk, once all whole frames
        // have been taken.
        QTest::addColumn<int>("pending");
        using L = QList<QByteArray>;
        // Neither the 0xFE in front nor the "#" at the end is part of the frame, but the ";" is.
        QTest::newRow("one") << L{"\xFE"
                                  "action:qa_finish;#"}
                             << L{"action:qa_finish;"} << 0;
        QTest::newRow("two in one chunk") << L{"action:a;#action:b;#"} << L{"action:a;", "action:b;"} << 0;
        QTest::newRow("split in three")
            << L{"act", "ion:shake_fin", "ish;#"} << L{"action:shake_finish;"} << 0;
        // The start marker "action:" itself is split between the chunks, so "acti" must not be
        // thrown away as noise.
        QTest::newRow("marker split") << L{"xx\xFE"
                                           "acti",
                                           "on:a;#"}
                                      << L{"action:a;"} << 0;
        // A "#" that ends mere noise yields no frame, not even an empty one, whether it comes in
        // the same chunk or in the next.
        QTest::newRow("noise before and between")
            << L{"\x01\xFE\xFEzz#action:a;#junk\xFE", "#action:b;data:x=1#"}
            << L{"action:a;", "action:b;data:x=1"} << 0;
        // The 11 bytes are "action:b;da", the start of a frame whose "#" has not come.
        QTest::newRow("incomplete kept") << L{"action:a;#action:b;da"} << L{"action:a;"} << 11;
        QTest::newRow("noise kept until a frame") << L{"noise"} << L{} << 5;
        // Without a start marker the "#" signs cut nothing, and all 8 bytes stay.
        QTest::newRow("end without start") << L{"abc#def#"} << L{} << 8;
        // The frame runs from the first "action:" to the "#"; a second marker inside does not
        // start it anew.
        QTest::newRow("start inside a frame") << L{"action:x action:y;#"} << L{"action:x action:y;"} << 0;
        QTest::newRow("empty chunks") << L{"", "action:a;", "", "#"} << L{"action:a;"} << 0;
        // Noise up to just below the bound, then a 48-byte report whose "#" comes next: the
        // noise must not count against the bound and push the report out.
        const QByteArray report = "action:qa_report;data:qid=7&type=0&sid=12&answ=A";
        // The noise is 6 bytes short of the bound and the report has 48, so the first chunk ends
        // 42 bytes above it. Without the noise, 48 bytes are left, far below.
        QTest::newRow("noise then a split report at the bound")
            << L{QByteArray(ReportFramer::kDefaultMaxPending - 6, 'z') + report, "#"} << L{report} << 0;
    }
    void framerCutsFrames()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QByteArray>, frames);
        QFETCH(int, pending);
        ReportFramer framer;
        QList<QByteArray> got;
        for (const QByteArray &chunk : chunks) {
            framer.append(chunk);
            // Frames are taken after each chunk, as a reader of a socket would do, and gathered in
            // one list, so a row's result does not depend on which chunk completed a frame.
            got += framesOf(framer);
        }
        QCOMPARE(got, frames);
        QCOMPARE(framer.pendingSize(), pending);
    }

    void framerBoundsWhatItKeeps_data()
    {
        QTest::addColumn<QByteArray>("garbage");
        QTest::addColumn<int>("chunkSize");
        // Has a start marker but no "#", so it looks like a frame that is still growing. The noise
        // below has no marker at all; both kinds have to be limited.
        const QByteArray endless = "action:qa_report;data:" + QByteArray(5000, 'x');
        const QByteArray noise = QByteArray(5000, 'z');
        QTest::newRow("endless frame, one chunk") << endless << 5000;
        QTest::newRow("endless frame, trickled") << endless << 1;
        QTest::newRow("noise, one chunk") << noise << 5000;
        QTest::newRow("noise, small chunks") << noise << 7;
    }
    void framerBoundsWhatItKeeps()
    {
        QFETCH(QByteArray, garbage);
        QFETCH(int, chunkSize);
        const int bound = 1024;
        ReportFramer framer(bound);
        // Expects the warning at least once in each row; a row that stayed quiet would fail.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^drop \\d+ bytes from the station"));
        int largest = 0;
        for (int i = 0; i < garbage.size(); i += chunkSize) {
            framer.append(garbage.mid(i, chunkSize));
            QVERIFY(framesOf(framer).isEmpty());
            largest = qMax(largest, framer.pendingSize());
        }
        // A chunk may be held whole before the excess is dropped, so the limit allows one chunk on
        // top: 1031 bytes for chunks of 7, 1025 when bytes come singly.
        QVERIFY2(largest <= bound + chunkSize, qPrintable(QString::number(largest)));
        // The link goes on: the next whole frame gets through.
        framer.append("#action:attence_report;data:mac=A1#");
        // The "#" in front of the report closes any remains of the endless frame. Those remains
        // must not come out as a frame, so the list has exactly one entry.
        QCOMPARE(framesOf(framer), QList<QByteArray>{"action:attence_report;data:mac=A1"});
        QCOMPARE(framer.pendingSize(), 0);
    }

    void bigChunkOfFramesIsNotDropped()
    {
        // The burst is nearly 50,000 bytes against a bound of 256. The bound is for what stays
        // unfinished, so whole frames in one large chunk must all be delivered.
        ReportFramer framer(256);
        QByteArray burst;
        for (int i = 0; i < 1000; ++i)
            burst += "action:qa_report;data:qid=1&type=0&sid=" + QByteArray::number(i) + "&answ=A#";
        framer.append(burst);
        QCOMPARE(framesOf(framer).size(), 1000);
    }

    void peerTextStaysOnOneLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QByteArray("action:a;data:x=1") << "action:a;data:x=1";
        // Each control byte becomes a backslash, an x and two lower-case hex digits as visible
        // text, so the result has no line break.
        QTest::newRow("line ends") << QByteArray("a\r\nb") << "a\\x0d\\x0ab";
        // 0xFE cannot occur in valid UTF-8, so it is shown as an escape and the readable text
        // after it is kept.
        QTest::newRow("frame byte") << QByteArray("\xFE"
                                                  "action:")
                                    << "\\xfeaction:";
        QTest::newRow("utf-8 kept") << QString("名=卡").toUtf8() << "名=卡";
        // The character takes three bytes and only two are there. Both are escaped one by one, so
        // no byte is lost or replaced by a placeholder.
        QTest::newRow("cut utf-8") << QString("卡").toUtf8().left(2) << "\\xe5\\x8d";
    }
    void peerTextStaysOnOneLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(peerText(bytes), text);
    }
};

QTEST_GUILESS_MAIN(TestStationProtocol)
#include "tst_stationprotocol.moc"
