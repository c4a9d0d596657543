// What the program starts to outlive it (the update installer, the program started again, the
// desktop's opener) holds nothing open of ours, runs in a session of its own and is nobody's
// child of ours; and a session without a bus gets no bus launched by us.
#include "platform/detachedstart.h"
#include "common/sessionbus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Checks the start of detached programs against the kernel's own records, and the choice of a bus
// address against small folders made for each row. The first test starts a real `sleep`, gathers
// what it needs from /proc, getsid() and a socket pair while that program still runs, kills it,
// and only then makes its final checks. The last test hands SessionBus::addressWithout its inputs
// directly, so the environment of the test program stays as it is.
class TestDetachedStart : public QObject
{
    Q_OBJECT

    static QString statusField(qint64 pid, const QByteArray &name)
    {
        // A process that is gone has no status file; the answer is then a null string, the same as
        // for a field that is not found.
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return QString();
        for (const QByteArray &line : status.readAll().split('\n')) {
            // The colon belongs to the match, so a longer field name that begins the same is not
            // taken. From "PPid:\t812" the part after the colon, trimmed of its tab, is "812".
            if (line.startsWith(name + ':'))
                return QString::fromLatin1(line.mid(name.size() + 1).trimmed());
        }
        return QString();
    }

private Q_SLOTS:
    void startedProgramHoldsNothingOfOurs()
    {
        // A socket's peer that waits for its end, as the web engine's helpers do: it sees the
        // end when we close ours, whatever we started meanwhile.
        int pair[2];
        // Neither end is made close-on-exec, so a started program would inherit both unless the
        // starter closes them.
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        qint64 pid = 0;
        QVERIFY(DetachedStart::start(QStringLiteral("sleep"), {QStringLiteral("30")}, &pid));
        QVERIFY(pid > 0);
        // Between fork and exec a child still has the name and the descriptors of its parent, so
        // nothing about it may be judged before its name has changed.
        QTRY_COMPARE(statusField(pid, "Name"), QStringLiteral("sleep"));
        struct stat end
        {
        };
        QCOMPARE(::fstat(pair[1], &end), 0);
        const QString ours = QStringLiteral("socket:[%1]").arg(quint64(end.st_ino));
        ::close(pair[1]);
        // Without O_NONBLOCK, a copy of the other end held by `sleep` would block the read for its
        // 30 seconds. Now it gives -1 at once, and 0 only when every copy is closed.
        QVERIFY(::fcntl(pair[0], F_SETFL, O_NONBLOCK) == 0);
        char byte = 0;
        const ssize_t got = ::read(pair[0], &byte, 1);
        ::close(pair[0]);

        const QStringList open = QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        // Parent and session must be read before the kill: for a process that is gone they come
        // back as an empty string and -1, which would pass the checks below without proving
        // anything.
        const QString parent = statusField(pid, "PPid");
        const pid_t session = ::getsid(pid_t(pid));
        ::kill(pid_t(pid), SIGKILL);
        QCOMPARE(got, ssize_t(0));
        QVERIFY2(!open.contains(ours), qPrintable(open.join(QLatin1Char(' '))));
        QVERIFY(parent != QString::number(::getpid()));
        QVERIFY(session != ::getsid(0));
    }

    void programThatCannotStartIsTold()
    {
        QTemporaryDir dir;
        QVERIFY(!DetachedStart::start(dir.filePath(QStringLiteral("missing")), {}));
        // QFile creates the file without an execute bit, so here the program exists and it is the
        // exec that fails.
        const QString notExecutable = dir.filePath(QStringLiteral("plain"));
        QFile file(notExecutable);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!DetachedStart::start(notExecutable, {}));
    }

    void sessionBusAddress_data()
    {
        QTest::addColumn<QByteArray>("current");
        QTest::addColumn<QString>("runtime"); // "socket": with a "bus" socket, "file": "bus" a file
        QTest::addColumn<QByteArray>("set");
        QTest::newRow("a bus is given") << QByteArray("unix:path=/run/user/1000/bus") << "" << QByteArray();
        QTest::newRow("the runtime folder's bus") << QByteArray() << "socket" << QByteArray();
        QTest::newRow("runtime folder without a bus") << QByteArray() << "empty" << QByteArray("disabled:");
        QTest::newRow("\"bus\" that is no socket") << QByteArray() << "file" << QByteArray("disabled:");
        QTest::newRow("no runtime folder") << QByteArray() << "" << QByteArray("disabled:");
    }
    void sessionBusAddress()
    {
        QFETCH(QByteArray, current);
        QFETCH(QString, runtime);
        QFETCH(QByteArray, set);
        QTemporaryDir dir;
        const QString bus = dir.filePath(QStringLiteral("bus"));
        int listener = -1;
        if (runtime == QLatin1String("socket")) {
            listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(bus);
            // sun_path is a fixed array; the strict bound also leaves room for the closing zero
            // that `address{}` put there.
            QVERIFY(size_t(path.size()) < sizeof address.sun_path);
            memcpy(address.sun_path, path.constData(), size_t(path.size()));
            QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        } else if (runtime == QLatin1String("file")) {
            QFile file(bus);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(SessionBus::addressWithout(current, runtime.isEmpty() ? QString() : dir.path()), set);
        if (listener >= 0)
            ::close(listener);
    }
};

QTEST_GUILESS_MAIN(TestDetachedStart)
#include "tst_detachedstart.moc"
