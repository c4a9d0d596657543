// The line reader and the line words every program of the suite speaks: however the bytes are
// cut, the same lines come out; a line past the bound goes up to its end and no further; the
// input's end keeps a last line without its end and is told once.
#include "common/linereader.h"

#include <QSignalSpy>
#include <QtTest>

#include <unistd.h>

class TestLineReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lines_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<bool>("cuts");

        using L = QList<QByteArray>;
        QTest::newRow("one line") << L{"open a\n"} << L{"open a"} << false;
        QTest::newRow("cut anywhere")
            << L{"op", "en a\nti", "tle b\r", "\n"} << L{"open a", "title b"} << false;
        QTest::newRow("CR LF and empty lines") << L{"a\r\n\r\n\nb\n"} << L{"a", "b"} << false;
        QTest::newRow("last line without its end") << L{"a\nclose"} << L{"a", "close"} << false;
        QTest::newRow("too long in pieces, then a line")
            << L{QByteArray(10, 'x'), QByteArray(10, 'x'), "y\nok\n"} << L{"ok"} << false;
        QTest::newRow("too long in one piece") << L{QByteArray(17, 'x') + "\nok\n"} << L{"ok"} << false;
        QTest::newRow("too long at the end") << L{"ok\n", QByteArray(40, 'x')} << L{"ok"} << false;
        QTest::newRow("just the bound") << L{QByteArray(16, 'x') + "\r\n"} << L{QByteArray(16, 'x')} << false;
        // A log keeps what starts a long line, and no more of it.
        QTest::newRow("cut, in pieces") << L{QByteArray(10, 'x'), QByteArray(10, 'y'), "z\nok\n"}
                                        << L{QByteArray(10, 'x') + QByteArray(6, 'y'), "ok"} << true;
        QTest::newRow("cut, in one piece")
            << L{QByteArray(17, 'x') + "\nok\n"} << L{QByteArray(16, 'x'), "ok"} << true;
    }

    void lines()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QByteArray>, lines);
        QFETCH(bool, cuts);
        LineReader reader(16);
        reader.setCutsLongLines(cuts);
        QList<QByteArray> got;
        connect(&reader, &LineReader::lineReceived, this, [&got](const QByteArray &line) { got << line; });
        QSignalSpy closed(&reader, &LineReader::inputClosed);
        for (const QByteArray &chunk : chunks)
            reader.feed(chunk);
        reader.finish();
        QCOMPARE(got, lines);
        QCOMPARE(closed.size(), 1);
        reader.feed("late\n");
        reader.finish();
        QCOMPARE(got, lines);
        QCOMPARE(closed.size(), 1);
    }

    // A stream that mixes lines with other bytes: lines are cut off its front as they come whole.
    void takeLine()
    {
        QByteArray pending = "image 1 2\r\nRAWsize 3";
        QByteArray line;
        QVERIFY(LineWords::takeLine(pending, &line));
        QCOMPARE(line, QByteArray("image 1 2"));
        QCOMPARE(pending, QByteArray("RAWsize 3"));
        pending.remove(0, 3);
        QVERIFY(!LineWords::takeLine(pending, &line));
        pending += "\n\n";
        QVERIFY(LineWords::takeLine(pending, &line));
        QCOMPARE(LineWords::split(line), (QList<QByteArray>{"size", "3"}));
        QVERIFY(LineWords::takeLine(pending, &line));
        QVERIFY(line.isEmpty());
        QVERIFY(pending.isEmpty());
    }

    // From a pipe: the writer's close ends the input, the last line without its end included.
    void readsADescriptor()
    {
        int fds[2];
        QCOMPARE(::pipe(fds), 0);
        LineReader reader(64);
        QList<QByteArray> got;
        connect(&reader, &LineReader::lineReceived, this, [&got](const QByteArray &line) { got << line; });
        QSignalSpy closed(&reader, &LineReader::inputClosed);
        reader.watch(fds[0]);
        const QByteArray bytes = "ping\nrun 1 %\nclose";
        QCOMPARE(::write(fds[1], bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fds[1]);
        QVERIFY(closed.wait(5000));
        QCOMPARE(got, (QList<QByteArray>{"ping", "run 1 %", "close"}));
        ::close(fds[0]);
    }

    // Whatever a text holds, it is one argument of one line and comes back as it was.
    void wordsRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces and line ends") << QStringLiteral("a b\r\nc\n");
        QTest::newRow("percent alone") << QStringLiteral("%");
        QTest::newRow("CJK and a path") << QStringLiteral("/home/老师/课件 1.html");
    }

    void wordsRoundTrip()
    {
        QFETCH(QString, text);
        const QByteArray line = LineWords::line("title", {LineWords::encode(text), "1"});
        QVERIFY(line.endsWith('\n'));
        const QList<QByteArray> words = LineWords::split(line.chopped(1));
        QCOMPARE(words.size(), 3);
        QCOMPARE(words.at(0), QByteArray("title"));
        QCOMPARE(LineWords::decode(words.at(1)), text);
        QCOMPARE(words.at(2), QByteArray("1"));
    }

    void oneLineEscapesControls()
    {
        QCOMPARE(LineWords::oneLine(QStringLiteral("a\nb\x7f\tc页")),
                 QByteArray("a\\x0ab\\x7f\\x09c") + QStringLiteral("页").toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestLineReader)
#include "tst_linereader.moc"
