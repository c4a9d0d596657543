/*
 * Feeds the command reader in process, and runs the player as a child process that is judged by
 * its output lines, diagnostics and exit code. Typically a clip is made in a temporary folder,
 * MoxirenProcess starts the player on it, words go in through send(), and the test waits for the
 * line that answers each word before it sends the next. A small HTTP server in its own thread
 * supplies the clip for the web address test. The temporary folder and the long clip are shared,
 * so initTestCase() has to succeed before the other tests mean anything.
 */
#include "moxiren/commandreader.h"
#include "moxiren/moxirenplayer.h"
#include "moxirenprocess.h"
#include "referencelisteners.h"
#include "testclips.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

// Lets QList<PlayerWord> be a test data column: Qt derives the list's metatype from that of its
// element.
Q_DECLARE_METATYPE(PlayerWord)

namespace {

// Serves one file over HTTP on 127.0.0.1 from a thread of its own (the test thread blocks while
// it waits for the player), with byte ranges, as a web server does for media.
class LoopbackFileServer
{
public:
    // Reads the whole file into memory and listens before the thread starts, so the port is known
    // and connections are accepted by the time the constructor returns. If the file cannot be
    // read, the body stays empty.
    explicit LoopbackFileServer(const QString &file)
    {
        QFile source(file);
        if (source.open(QIODevice::ReadOnly))
            mBody = source.readAll();
        mServer = new QTcpServer;
        // Port 0 lets the system pick a free port, so serverPort() has the real number only after
        // this call.
        mServer->listen(QHostAddress::LocalHost, 0);
        mPort = mServer->serverPort();
        mServer->moveToThread(&mThread);
        // With mServer as the context object, the lambda runs in the thread mServer was moved to,
        // not in the blocked test thread.
        QObject::connect(mServer, &QTcpServer::newConnection, mServer, [this] { serve(); });
        // The server belongs to the other thread and has to be deleted there; Qt still carries out
        // deleteLater() for objects of a thread that is finishing.
        QObject::connect(&mThread, &QThread::finished, mServer, &QObject::deleteLater);
        mThread.start();
    }
    ~LoopbackFileServer()
    {
        // The thread must have ended before the members go: serve() uses mBody and mRequests, and
        // destroying a running QThread aborts the program.
        mThread.quit();
        mThread.wait();
    }
    // The name only shapes the address. The server never looks at the requested path and answers
    // every request with the same file.
    QString url(const QString &name) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(mPort).arg(name);
    }

private:
    void serve()
    {
        // One newConnection signal may stand for several waiting connections, so the queue is
        // emptied each time.
        while (QTcpSocket *socket = mServer->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // A request may arrive in pieces. They are gathered per socket until the blank
                // line that ends the HTTP header, and nothing is answered before that.
                QByteArray &request = mRequests[socket];
                request += socket->readAll();
                if (!request.contains("\r\n\r\n"))
                    return;
                qint64 from = 0;
                const QRegularExpressionMatch range =
                    QRegularExpression(QStringLiteral("Range: bytes=(\\d+)-"),
                                       QRegularExpression::CaseInsensitiveOption)
                        .match(QString::fromLatin1(request));
                // Only the start of the range is read, and the answer runs to the end of the body.
                // The start is kept between 0 and the body size, so mid() and the length below
                // never get a negative number.
                if (range.hasMatch())
                    from = qBound<qint64>(0, range.captured(1).toLongLong(), mBody.size());
                // The reference named request points into this hash entry, so it must not be used
                // from here on. The match keeps its own copy of the text.
                mRequests.remove(socket);
                QByteArray header =
                    range.hasMatch() ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
                header += "Content-Type: video/mp4\r\nAccept-Ranges: bytes\r\nConnection: close\r\n";
                // With a body of 1000 bytes and "Range: bytes=200-", from is 200, the length is
                // 800 and the range below reads "bytes 200-999/1000".
                header += "Content-Length: " + QByteArray::number(mBody.size() - from) + "\r\n";
                if (range.hasMatch())
                    header += "Content-Range: bytes " + QByteArray::number(from) + "-" +
                              QByteArray::number(mBody.size() - 1) + "/" + QByteArray::number(mBody.size()) +
                              "\r\n";
                socket->write(header + "\r\n" + mBody.mid(int(from)));
                // Closes only after the written bytes have been sent, which fits the "Connection:
                // close" promised in the header.
                socket->disconnectFromHost();
            });
        }
    }

    QByteArray mBody;
    QTcpServer *mServer = nullptr;
    quint16 mPort = 0;
    QThread mThread;
    // Unfinished requests by socket, touched only in the server's thread and therefore without a
    // lock.
    QHash<QTcpSocket *, QByteArray> mRequests;
};

} // namespace

// Moxiren, the media player of pushed audio and video: its input words in process, and the
// program itself on clips made by ffmpeg, with mpv's null outputs under the offscreen platform.
class TestMoxiren : public QObject
{
    Q_OBJECT
private:
    // Holds the clips and the named pipe of all tests, and is removed together with the test
    // object.
    QTemporaryDir mDir;
    // Thirty seconds long, so that tests can seek by ten seconds and stop the player well before
    // the end of the file.
    QString mLongClip;

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<PlayerWord>();
        QVERIFY(mDir.isValid());
        mLongClip = TestClips::make(mDir.path(), QStringLiteral("lesson video.mp4"), 30);
        QVERIFY(!mLongClip.isEmpty());
    }

    void readerCutsLines_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<PlayerWord>>("words");
        using W = PlayerWord;
        QTest::newRow("every word, CR LF")
            << QList<QByteArray>{"pause\r\nresume\r\nvolume_up\r\nvolume_down\r\n"
                                 "ff\r\nfb\r\nclose\r\n"}
            << QList<W>{W::Pause,       W::Resume,   W::VolumeUp, W::VolumeDown,
                        W::FastForward, W::FastBack, W::Close};
        QTest::newRow("LF only") << QList<QByteArray>{"ff\nfb\n"} << QList<W>{W::FastForward, W::FastBack};
        // The pieces join to "pause\r\nvolume_up\r\n": a cut inside a word, or between CR and LF,
        // must neither lose a word nor add one.
        QTest::newRow("split anywhere")
            << QList<QByteArray>{"pa", "use\r", "\nvol", "ume_up\r\n"} << QList<W>{W::Pause, W::VolumeUp};
        // Case matters, so PAUSE is unknown, while blanks around a word are ignored and resume
        // still counts.
        QTest::newRow("unknown and blank lines skipped")
            << QList<QByteArray>{"\r\nplay\r\nPAUSE\r\n  resume \r\n\n"} << QList<W>{W::Resume};
        // The unfinished "close" comes out when finish() is called, as no line end ever arrives
        // for it.
        QTest::newRow("last line without its end")
            << QList<QByteArray>{"pause\r\nclose"} << QList<W>{W::Pause, W::Close};
        // The 300 bytes have no line end, so the "close" after them is still part of the same
        // overlong line and must not be taken as a word. Reading starts afresh with "ff".
        QTest::newRow("overlong line dropped whole")
            << QList<QByteArray>{QByteArray(300, 'x'), "close\r\n", "ff\r\n"} << QList<W>{W::FastForward};
    }

    void readerCutsLines()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<PlayerWord>, words);
        CommandReader reader;
        QList<PlayerWord> got;
        connect(&reader, &CommandReader::wordReceived, this, [&got](PlayerWord word) { got << word; });
        QSignalSpy closed(&reader, &CommandReader::inputClosed);
        for (const QByteArray &chunk : chunks)
            reader.feed(chunk);
        reader.finish();
        QCOMPARE(got, words);
        // finish() reports the end of the input exactly once, and whatever is fed after it yields
        // no word.
        QCOMPARE(closed.size(), 1);
        reader.feed("pause\r\n");
        QCOMPARE(got, words);
    }

    // Each word changes what libmpv reports; "close" ends the program with 0.
    void wordsSteerThePlayer()
    {
        MoxirenProcess player({mLongClip});
        QCOMPARE(player.waitForLine(QStringLiteral("video: ")), QStringLiteral("video: yes"));
        QCOMPARE(player.waitForValue(QStringLiteral("duration")), 30.0);

        // Paused first, so that the position stands still and the seeks below can be compared with
        // it.
        player.send("pause\r\n");
        QVERIFY2(!player.waitForLine(QStringLiteral("paused: yes")).isEmpty(),
                 qPrintable(player.diagnostics()));
        const double start = player.waitForValue(QStringLiteral("position"));
        // Below 20 there is room for a step of ten seconds within the 30 second clip. From 3, for
        // example, "ff" should land near 13 and "fb" near 3 again.
        QVERIFY(start >= 0 && start < 20);

        player.send("ff\r\n");
        const double forward = player.waitForValue(QStringLiteral("position"));
        QVERIFY2(qAbs(forward - (start + 10)) < 0.5, qPrintable(QString::number(forward)));
        player.send("fb\n");
        const double back = player.waitForValue(QStringLiteral("position"));
        QVERIFY2(qAbs(back - start) < 0.5, qPrintable(QString::number(back)));

        player.send("volume_down\r\n");
        // A step is ten: one word down gives 90, the second 80, and one up returns to 90.
        QCOMPARE(player.waitForValue(QStringLiteral("volume")), 90.0);
        player.send("volume_down\r\n");
        QCOMPARE(player.waitForValue(QStringLiteral("volume")), 80.0);
        player.send("volume_up\r\n");
        QCOMPARE(player.waitForValue(QStringLiteral("volume")), 90.0);

        player.send("resume\r\n");
        QVERIFY(!player.waitForLine(QStringLiteral("paused: no")).isEmpty());

        player.send("close\r\n");
        QVERIFY(player.waitForExit());
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), 0);
    }

    // Words sent before the file's first picture: the seek is made once playback has started,
    // and the position told is where it landed, not where the start left it; seeks that cancel
    // out are told as landed at the start.
    void seekBeforeTheFirstPicture_data()
    {
        QTest::addColumn<QByteArray>("words");
        QTest::addColumn<double>("landing");
        // The landing is the sum of the steps from the start: one step forward gives 10, while
        // forward and back give 10 - 10 = 0.
        QTest::newRow("paused, then forward") << QByteArray("pause\r\nff\r\n") << 10.0;
        QTest::newRow("forward and back") << QByteArray("ff\r\nfb\r\n") << 0.0;
    }
    void seekBeforeTheFirstPicture()
    {
        QFETCH(QByteArray, words);
        QFETCH(double, landing);
        MoxirenProcess player({mLongClip});
        player.send(words);
        if (words.startsWith("pause"))
            QVERIFY2(!player.waitForLine(QStringLiteral("paused: yes")).isEmpty(),
                     qPrintable(player.diagnostics()));
        // Far from both landings, so the loop always asks for at least one position.
        double position = -100;
        // Positions told before the seek has landed are passed over until one lies within half a
        // second of the landing.
        while (qAbs(position - landing) >= 0.5) {
            position = player.waitForValue(QStringLiteral("position"));
            // Needed inside the loop: a comparison with NaN is false, so a missing position would
            // otherwise end the loop as if the seek had landed.
            QVERIFY2(!qIsNaN(position), qPrintable(player.diagnostics()));
        }
        player.send("close\r\n");
        QVERIFY(player.waitForExit());
        QCOMPARE(player.exitCode(), 0);
    }

    // A seek back from the start stays at the start; the volume stays within silence and the
    // file's own level.
    void limits()
    {
        MoxirenProcess player({mLongClip});
        QVERIFY(!player.waitForLine(QStringLiteral("duration: ")).isEmpty());
        player.send("pause\r\nfb\r\n");
        QVERIFY(!player.waitForLine(QStringLiteral("paused: yes")).isEmpty());
        QVERIFY(player.waitForValue(QStringLiteral("position")) < 10);
        // Words in quick succession may be reported once, by their sum.
        player.send(QByteArray("volume_down\n").repeated(12));
        // Twelve steps of ten are 120, more than the whole range, so the volume must stop at 0 on
        // the way down and at 100 on the way up.
        QVERIFY(!player.waitForLine(QStringLiteral("volume: 0")).isEmpty());
        player.send(QByteArray("volume_up\n").repeated(12));
        QVERIFY(!player.waitForLine(QStringLiteral("volume: 100")).isEmpty());
        // The volume is already at 100, so this word changes nothing and no further volume line
        // may follow. The exit is awaited first, so that all the output is there when the line is
        // looked for.
        player.send("volume_up\nclose\n");
        QVERIFY(player.waitForExit());
        QVERIFY(player.waitForLine(QStringLiteral("volume: ")).isEmpty());
        QCOMPARE(player.exitCode(), 0);
    }

    // The kind selects the clip, the environment and the way the player is brought to its end.
    void endsByItself_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("end of a video") << "video";
        QTest::newRow("end of a sound") << "audio";
        QTest::newRow("input closed") << "input";
        QTest::newRow("termination signal") << "signal";
        QTest::newRow("end of a video, no sound output") << "silent";
    }

    // The end of the file, the end of the input (the main program has gone) and a termination
    // signal end the player with 0. Where no sound output can start (here: ALSA without its
    // configuration) the file still plays to its end, silently.
    void endsByItself()
    {
        QFETCH(QString, kind);
        QString file = mLongClip;
        // Kinds that must reach the end of the file get two seconds. "input" and "signal" keep the
        // long clip, so that its end cannot be taken for the effect of the closed input or the
        // signal.
        if (kind == QLatin1String("video") || kind == QLatin1String("silent"))
            file = TestClips::make(mDir.path(), QStringLiteral("short.mp4"), 2);
        else if (kind == QLatin1String("audio"))
            file = TestClips::makeAudio(mDir.path(), QStringLiteral("short.m4a"), 2);
        QVERIFY(!file.isEmpty());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (kind == QLatin1String("silent")) {
            env.insert(QStringLiteral("ANSWER_MPV_AUDIO_OUTPUT"), QStringLiteral("alsa"));
            // Nothing creates this file, so ALSA finds no configuration there and cannot open a
            // device.
            env.insert(QStringLiteral("ALSA_CONFIG_PATH"), mDir.filePath(QStringLiteral("no-alsa.conf")));
        }
        MoxirenProcess player({file}, env);
        // This line also shows that the player has opened the file before its input is closed or
        // it is sent a signal.
        QCOMPARE(player.waitForLine(QStringLiteral("video: ")),
                 kind == QLatin1String("audio") ? QStringLiteral("video: no") : QStringLiteral("video: yes"));
        if (kind == QLatin1String("input"))
            player.closeInput();
        else if (kind == QLatin1String("signal"))
            ::kill(pid_t(player.processId()), SIGTERM);
        else
            QVERIFY2(!player.waitForLine(QStringLiteral("end of file")).isEmpty(),
                     qPrintable(player.diagnostics()));
        QVERIFY(player.waitForExit());
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), 0);
        const QString diagnostics = player.diagnostics();
        // The loss of sound is told once, not for every failed attempt.
        if (kind == QLatin1String("silent"))
            QVERIFY2(diagnostics.count(QStringLiteral("playing without sound")) == 1,
                     qPrintable(diagnostics));
        if (kind == QLatin1String("signal"))
            QVERIFY2(diagnostics.contains(QStringLiteral("signal 15 received, quitting")),
                     qPrintable(diagnostics));
        // Holds for every kind: none of these endings may be reported as a file that failed to
        // play.
        QVERIFY2(!diagnostics.contains(QStringLiteral("cannot play")), qPrintable(diagnostics));
    }

    // Only http and https addresses pass unchanged, whatever their case; everything else becomes
    // an absolute path under the current directory.
    void mediaLocation_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("location");
        QTest::newRow("absolute path") << "/data/files/video/a b.mp4"
                                       << "/data/files/video/a b.mp4";
        QTest::newRow("relative path") << "video/a.mp4" << QDir::currentPath() + "/video/a.mp4";
        QTest::newRow("web address") << "https://example.org/a.mp4"
                                     << "https://example.org/a.mp4";
        QTest::newRow("scheme in capitals") << "HTTP://example.org/a.mp3"
                                            << "HTTP://example.org/a.mp3";
        QTest::newRow("other protocol stays a file name")
            << "av://lavfi:sine" << QDir::currentPath() + "/av:/lavfi:sine";
    }

    void mediaLocation()
    {
        QFETCH(QString, argument);
        QFETCH(QString, location);
        QCOMPARE(MoxirenPlayer::mediaLocation(argument), location);
    }

    // An address the phone pushed plays as a file does (the server is on loopback).
    void playsAWebAddress()
    {
        const QString clip = TestClips::make(mDir.path(), QStringLiteral("web.mp4"), 2);
        QVERIFY(!clip.isEmpty());
        // Declared before the player, so it still serves while the player is being torn down.
        LoopbackFileServer server(clip);
        MoxirenProcess player({server.url(QStringLiteral("web.mp4"))});
        QCOMPARE(player.waitForLine(QStringLiteral("video: ")), QStringLiteral("video: yes"));
        QVERIFY2(!player.waitForLine(QStringLiteral("end of file")).isEmpty(),
                 qPrintable(player.diagnostics()));
        QVERIFY(player.waitForExit());
        QCOMPARE(player.exitCode(), 0);
    }

    // Exit code 2 stands for a wrong number of arguments, 1 for a single argument that cannot be
    // played.
    void startedWrongly_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no file") << QStringList{} << 2;
        QTest::newRow("two files") << QStringList{"a.mp4", "b.mp4"} << 2;
        QTest::newRow("missing file") << QStringList{"/nonexistent/clip.mp4"} << 1;
        // Nobody writes to it: opened as a file, it would wait for a writer for ever.
        const QString pipe = mDir.filePath(QStringLiteral("pipe.mp4"));
        // Made here because the row needs its path; Qt Test runs this function before the rows are
        // tested.
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        QTest::newRow("named pipe") << QStringList{pipe} << 1;
    }

    void startedWrongly()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        MoxirenProcess player(arguments);
        // The wait is itself part of the check: a player blocked on the named pipe would not exit.
        QVERIFY(player.waitForExit());
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), exitCode);
    }

    // Files that name other files or addresses, handed straight to the player: it follows none
    // of them (no clip from elsewhere plays, no address is asked for) and ends with an error.
    void followsNoReferences_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("edit list to a file") << QByteArray("# mpv EDL v0\nCLIP,0,1\n");
        QTest::newRow("edit list to an address") << QByteArray("# mpv EDL v0\nURL,0,1\n");
        QTest::newRow("playlist to a file") << QByteArray("#EXTM3U\n#EXTINF:1,x\nCLIP\n");
        QTest::newRow("playlist to an address") << QByteArray("#EXTM3U\n#EXTINF:1,x\nURL\n");
        QTest::newRow("bare playlist") << QByteArray("CLIP\n");
    }
    void followsNoReferences()
    {
        QFETCH(QByteArray, content);
        // Listening before the player starts, so that even its first attempt to connect would be
        // counted.
        ConnectionCounter listener;
        QVERIFY(listener.isListening());
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("pushed.mp4"));
        // The clip handed over is one the player can play, so a reference that was followed would
        // show up as "video: yes".
        QVERIFY(listener.writeReferences(path, content, mLongClip));
        MoxirenProcess player({path});
        QVERIFY(player.waitForExit());
        QCOMPARE(player.exitCode(), 1);
        QVERIFY2(!player.diagnostics().contains(QLatin1String("video: yes")),
                 qPrintable(player.diagnostics()));
        QVERIFY2(!player.diagnostics().contains(QLatin1String("option refused")),
                 qPrintable(player.diagnostics()));
        // Lets events still waiting in this thread be handled before the count, so that zero means
        // no contact and not one yet to be noticed.
        QCoreApplication::processEvents();
        QCOMPARE(listener.contacts(), 0);
    }

    // A clip still being copied in when the player opens it, complete a moment later: the player
    // plays what is there and ends with the clip, rather than waiting at its end for more bytes.
    void grownFileEndsWithTheClip()
    {
        const QString clip = TestClips::makeNoisy(mDir.path(), QStringLiteral("whole.ts"), 4);
        QVERIFY(!clip.isEmpty());
        TestClips::GrowingCopy copy(clip, mDir.filePath(QStringLiteral("copied in.ts")));
        QVERIFY(copy.isValid());
        MoxirenProcess player({copy.path()});
        QCOMPARE(player.waitForLine(QStringLiteral("video: ")), QStringLiteral("video: yes"));
        // Added only after the player has reported its picture, so the file really grows while it
        // is open.
        QVERIFY(copy.appendRest());
        // Counts from the complete copy, which leaves the player's start-up out of the measured
        // time.
        QElapsedTimer sinceComplete;
        sinceComplete.start();
        // The wait is far longer than the limit checked below, so a late end fails with its
        // measured time and not as a missing line.
        QVERIFY2(!player.waitForLine(QStringLiteral("end of file"), 60000).isEmpty(),
                 qPrintable(player.diagnostics()));
        // Four seconds of clip, most of them after the copy is complete: waiting at its end took
        // 7 s more.
        QVERIFY2(sinceComplete.elapsed() < 7000, qPrintable(QString::number(sinceComplete.elapsed())));
        QVERIFY(player.waitForExit());
        QCOMPARE(player.exitCode(), 0);
    }

    // A file that exists but holds no media ends the player with 1, the same code as a missing
    // file.
    void unplayableFile()
    {
        const QString path = mDir.filePath(QStringLiteral("broken.mp4"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x5a'));
        // Writes out what QFile still buffers; the player, a separate process, would otherwise
        // find the file empty or cut short.
        file.close();
        MoxirenProcess player({path});
        QVERIFY(player.waitForExit());
        QCOMPARE(player.exitCode(), 1);
    }
};

// No GUI application is needed here: the player runs in a process of its own, and only the reader
// and mediaLocation() are called directly.
QTEST_GUILESS_MAIN(TestMoxiren)
#include "tst_moxiren.moc"
