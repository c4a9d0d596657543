// Needs an X server (Qt joins a session only on X). The test is the session manager itself: it
// listens for session clients (libSM's manager side) on a socket of its own, a program that follows
// the session as the suite's programs do joins it, and the connection then breaks under the program
// as when the desktop's session manager ends first at a logout. The program must live on, idle,
// and end as it ends in order (0), not be ended by the ICE library's default handler (1) nor spin
// on the dead connection.
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <vector>

namespace {

// The processor time the process has had so far, in clock ticks.
long cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // pid (name) state ppid ... utime stime: the 14th and 15th fields, counted after the name.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLong() + fields.value(12).toLong();
}

// What the manager side knows of its one client.
struct Manager
{
    IceConn ice = nullptr;
    bool registered = false;
};

Status registerClient(SmsConn conn, SmPointer data, char *)
{
    char *id = SmsGenerateClientID(conn);
    SmsRegisterClientReply(conn, id);
    free(id);
    static_cast<Manager *>(data)->registered = true;
    return 1;
}
void interactRequest(SmsConn, SmPointer, int) {}
void interactDone(SmsConn, SmPointer, Bool) {}
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void saveYourselfPhase2Request(SmsConn, SmPointer) {}
void saveYourselfDone(SmsConn, SmPointer, Bool) {}
void closeConnection(SmsConn, SmPointer, int count, char **reasons)
{
    SmFreeReasons(count, reasons);
}
void setProperties(SmsConn, SmPointer, int count, SmProp **properties)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    free(properties);
}
void deleteProperties(SmsConn, SmPointer, int count, char **names)
{
    for (int i = 0; i < count; ++i)
        free(names[i]);
    free(names);
}
void getProperties(SmsConn conn, SmPointer)
{
    SmsReturnProperties(conn, 0, nullptr);
}

Status newClient(SmsConn, SmPointer data, unsigned long *mask, SmsCallbacks *callbacks, char **)
{
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    callbacks->register_client = {registerClient, data};
    callbacks->interact_request = {interactRequest, data};
    callbacks->interact_done = {interactDone, data};
    callbacks->save_yourself_request = {saveYourselfRequest, data};
    callbacks->save_yourself_phase2_request = {saveYourselfPhase2Request, data};
    callbacks->save_yourself_done = {saveYourselfDone, data};
    callbacks->close_connection = {closeConnection, data};
    callbacks->set_properties = {setProperties, data};
    callbacks->delete_properties = {deleteProperties, data};
    callbacks->get_properties = {getProperties, data};
    return 1;
}

// The test's own client is the only one that can reach its socket: no keys are needed.
Bool anyHost(char *)
{
    return True;
}

// The manager's side of a broken connection ends nothing here either.
void keepOnIoError(IceConn) {}

} // namespace

class TestSessionLinkX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void connectionBreaksUnderTheProgram()
    {
        IceSetIOErrorHandler(keepOnIoError);
        char error[256] = {};
        Manager manager;
        QVERIFY2(SmsInitialize("answer-test", "1.0", newClient, &manager, anyHost, sizeof error, error), error);
        int count = 0;
        IceListenObj *listeners = nullptr;
        QVERIFY2(IceListenForConnections(&count, &listeners, sizeof error, error), error);
        const auto freeListeners = qScopeGuard([&] { IceFreeListenObjs(count, listeners); });
        // Only the local socket is named to the program and listened on.
        QStringList localIds;
        std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
        std::unique_ptr<QSocketNotifier> clientNotifier;
        for (int i = 0; i < count; ++i) {
            IceSetHostBasedAuthProc(listeners[i], anyHost);
            char *id = IceGetListenConnectionString(listeners[i]);
            const QString name = QString::fromLatin1(id);
            free(id);
            // The library listens on TCP on every address as well: those listeners are shut at once.
            if (!name.startsWith(QLatin1String("local/"))) {
                ::shutdown(IceGetListenConnectionNumber(listeners[i]), SHUT_RDWR);
                continue;
            }
            localIds << name;
            IceListenObj listener = listeners[i];
            auto notifier = std::make_unique<QSocketNotifier>(IceGetListenConnectionNumber(listener),
                                                              QSocketNotifier::Read);
            connect(notifier.get(), &QSocketNotifier::activated, this, [&, listener] {
                IceAcceptStatus status;
                IceConn ice = IceAcceptConnection(listener, &status);
                if (!ice || status != IceAcceptSuccess || manager.ice)
                    return;
                manager.ice = ice;
                clientNotifier = std::make_unique<QSocketNotifier>(IceConnectionNumber(ice), QSocketNotifier::Read);
                connect(clientNotifier.get(), &QSocketNotifier::activated, this, [&, ice] {
                    if (IceProcessMessages(ice, nullptr, nullptr) != IceProcessMessagesSuccess)
                        clientNotifier->setEnabled(false);
                });
            });
            notifiers.push_back(std::move(notifier));
        }
        QVERIFY2(!localIds.isEmpty(), "a local socket to listen on");

        QTemporaryDir home;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SESSION_MANAGER"), localIds.join(QLatin1Char(',')));
        env.insert(QStringLiteral("ICEAUTHORITY"), home.filePath(QStringLiteral("ICEauthority")));
        env.insert(QStringLiteral("HOME"), home.path());
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(SESSION_CLIENT), QStringList());
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY2_WITH_TIMEOUT(manager.registered, qPrintable(program.readAllStandardError()), 20000);
        QByteArray joined;
        QTRY_VERIFY2((joined += program.readAllStandardOutput()).startsWith("joined "), qPrintable(joined + program.readAllStandardError()));

        // The session manager goes: its end of the connection closes.
        ::shutdown(IceConnectionNumber(manager.ice), SHUT_RDWR);
        clientNotifier.reset();
        QByteArray said;
        QTRY_VERIFY2_WITH_TIMEOUT((said += program.readAllStandardError()).contains("the session manager's connection ended") ||
                                      program.state() == QProcess::NotRunning,
                                  said, 20000);
        QVERIFY2(program.state() == QProcess::Running,
                 qPrintable(QStringLiteral("the program ended with %1 when the session manager went")
                                .arg(program.exitCode())));

        // Idle meanwhile: a program that spins on the closed socket takes a whole core.
        const long before = cpuTicks(program.processId());
        QTest::qWait(1000);
        const long used = cpuTicks(program.processId()) - before;
        qInfo().noquote() << QStringLiteral("processor time in the second after the break: %1 ms")
                                 .arg(used * 1000 / ::sysconf(_SC_CLK_TCK));
        QVERIFY2(before >= 0 && used * 5 < ::sysconf(_SC_CLK_TCK), "the program idles once the connection is gone");

        program.terminate();
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        IceCloseConnection(manager.ice);
    }
};

QTEST_GUILESS_MAIN(TestSessionLinkX11)
#include "tst_sessionlink_x11.moc"
