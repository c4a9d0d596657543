// The problem report: the input checks that send nothing, and the upload of the report file to a
// real FTP server (pyftpdlib) on loopback, byte for byte, and its failures.
#include "shell/pcclass.h"
#include "cloud/platmgr.h"
#include "foundation/classcontext.h"
#include "foundation/logging.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "logcapture.h"
#include "messageboxwatcher.h"
#include "shell/reportdialog.h"
#include "shell/shellclock.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

// Submits the report dialog as a teacher would and compares the answer on both sides: the message
// boxes it raises and the files that reach an FTP server process. One server and one settings
// environment serve the whole run. Before each test the server settings are written again and
// earlier uploads deleted; after it the captured log is searched for the password and the dialog
// destroyed. The clock is pinned, so the report's name and the log file it draws on are known
// beforehand.
const char kFtpUser[] = "support";
// Characters that an address must escape, to see the account travel intact.
const char kFtpPassword[] = "p@ss:w/rd#1";

// "三年级二班" and "投影仪没有反应" in GBK.
const QByteArray kClassGbk = QByteArray::fromHex("c8fdc4eabcb6b6feb0e0");
const QByteArray kDetailGbk = QByteArray::fromHex("cdb6d3b0d2c7c3bbd3d0b7b4d3a6");

// Tuesday 5 March 2024, 10:00:00.
QDateTime reportNow()
{
    // Gives the stamp 20240305100000 in the uploaded file's name and selects the log file of that
    // day.
    return QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0));
}

// Port 0 lets the system pick an unused port. The probe stops listening when it goes out of scope,
// which frees the number for the server to bind.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// A pyftpdlib server on loopback with one writable account, run by the test.
class FtpServer
{
public:
    // `root` becomes the account's home, so a path on the server is the same path below this
    // folder.
    explicit FtpServer(const QString &root) : mRoot(root) {}
    ~FtpServer() { stop(); }

    // True only once the server accepts a connection; false when the interpreter does not start,
    // the process ends early or 20 seconds pass. Each call picks a new port, so after a restart
    // the settings must be written again from port().
    bool start()
    {
        mPort = freeLoopbackPort();
        // Debian's interpreter carries the server library.
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                                   ? QStringLiteral("/usr/bin/python3")
                                   : QStringLiteral("python3");
        // Python reports errors such as a missing module on stderr; merged, they are part of what
        // readAll() gives for the warning below.
        mProcess.setProcessChannelMode(QProcess::MergedChannels);
        // The arguments go as a list with no shell between, so the special characters in the
        // password arrive as they are. `-w` grants the write access that uploads need.
        mProcess.start(python, {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                                QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(mPort),
                                QStringLiteral("-u"), QString::fromLatin1(kFtpUser), QStringLiteral("-P"),
                                QString::fromLatin1(kFtpPassword), QStringLiteral("-d"), mRoot,
                                QStringLiteral("-w")});
        if (!mProcess.waitForStarted(10000))
            return false;
        // A started process is only a running interpreter; the port opens some time later, so it
        // is tried until it answers.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, mPort);
            if (probe.waitForConnected(500))
                return true;
            // Ends the wait at once when the server has died, instead of using up the 20 seconds.
            if (mProcess.state() == QProcess::NotRunning) {
                qWarning() << "ftp server ended:" << mProcess.readAll();
                return false;
            }
            // Runs the event loop as well, through which QProcess learns that its child has ended.
            QTest::qWait(100);
        }
        return false;
    }

    void stop()
    {
        if (mProcess.state() != QProcess::NotRunning) {
            mProcess.kill();
            // Waits for the end so that the state is back to NotRunning and start() can use the
            // same QProcess again.
            mProcess.waitForFinished(5000);
        }
    }

    quint16 port() const { return mPort; }

private:
    QString mRoot;
    QProcess mProcess;
    quint16 mPort = 0;
};

class TestReportDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void phoneTakesDigitsOnly();
    void invalidInputSendsNothing_data();
    void invalidInputSendsNothing();
    void uploadHoldsLogAndContext();
    void stoppedServerFails();
    void noServerConfiguredFails();

private:
    ReportDialog *openDialog(const QString &phone, const QString &detail);
    void configureServer(const QString &host, quint16 port);
    QString uploadFolder() const { return mFtpRoot.path() + QStringLiteral("/0/edu/Answer"); }
    // Files only, so an upload folder without reports gives an empty list.
    QStringList uploaded() const { return QDir(uploadFolder()).entryList(QDir::Files); }
    void verifyNoSecretLogged() const;

    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<MessageBoxWatcher> mBoxes;
    std::unique_ptr<LogCapture> mLog;
    // Declared before the server, thus destroyed after it: the process has stopped before its
    // folder is removed.
    QTemporaryDir mFtpRoot;
    std::unique_ptr<FtpServer> mServer;
    // Turns null if the dialog is deleted elsewhere, so cleanup() cannot delete it twice.
    QPointer<ReportDialog> mDialog;
};

void TestReportDialog::initTestCase()
{
    Q_INIT_RESOURCE(answer);
    setScaleRates(96, 1920);
    mEnv = std::make_unique<TestEnv>();
    mBoxes = std::make_unique<MessageBoxWatcher>();
    mLog = std::make_unique<LogCapture>();
    ShellClock::setNowSource(&reportNow);
    QVERIFY(QDir().mkpath(uploadFolder()));
    mServer = std::make_unique<FtpServer>(mFtpRoot.path());
    QVERIFY2(mServer->start(), "pyftpdlib (python3-pyftpdlib) must be installed");
}

// The port is read anew because stoppedServerFails() restarts the server on another one, and
// noServerConfiguredFails() leaves the host blank. With old uploads gone, uploaded() lists only
// what the current test sent.
void TestReportDialog::init()
{
    mBoxes->clear();
    mLog->clear();
    configureServer(QStringLiteral("127.0.0.1"), mServer->port());
    for (const QString &name : uploaded())
        QFile::remove(uploadFolder() + QLatin1Char('/') + name);
}

void TestReportDialog::cleanup()
{
    // A failed check in here returns only from the helper, so the dialog is still closed and
    // deleted.
    verifyNoSecretLogged();
    if (mDialog)
        mDialog->close();
    delete mDialog;
}

void TestReportDialog::configureServer(const QString &host, quint16 port)
{
    mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("report/ftp_host"), host);
    mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("report/ftp_port"), port);
    mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("report/ftp_user"),
                    QString::fromLatin1(kFtpUser));
    mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("report/ftp_password"),
                    QString::fromLatin1(kFtpPassword));
}

// Fills the fields directly rather than by keys: setText() is not held back by a validator, so
// unacceptable numbers can be put in too. cleanup() deletes the dialog, and only the latest one,
// so a test opens one at most.
ReportDialog *TestReportDialog::openDialog(const QString &phone, const QString &detail)
{
    mDialog = new ReportDialog(FeatureServices::ofProgram());
    mDialog->show();
    mDialog->phoneEdit()->setText(phone);
    mDialog->descriptionEdit()->setPlainText(detail);
    return mDialog;
}

// Looks for the password both as typed and as it would stand in a URL, p%40ss%3Aw%2Frd%231.
void TestReportDialog::verifyNoSecretLogged() const
{
    for (const QString &line : mLog->lines()) {
        QVERIFY2(!line.contains(QLatin1String(kFtpPassword)), qPrintable(line));
        QVERIFY2(
            !line.contains(QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(kFtpPassword)))),
            qPrintable(line));
    }
}

void TestReportDialog::phoneTakesDigitsOnly()
{
    ReportDialog *dialog = openDialog(QString(), QString());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("问题反馈"));
    QLineEdit *phone = dialog->phoneEdit();
    // Thirteen digits are typed among other characters: the letter, dash and spaces are dropped,
    // and after eleven digits the final 99 is refused.
    QTest::keyClicks(phone, QStringLiteral("13a8-0 0138 00099"));
    QCOMPARE(phone->text(), QStringLiteral("13800138000"));
}

void TestReportDialog::invalidInputSendsNothing_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("phoneFocused");

    const QString badPhone = QStringLiteral("您输入的手机号不合法，请输入正确的手机号码。");
    QTest::newRow("no phone") << ""
                              << "投影仪没有反应"
                              << "请输入您的联系方式，以便回访。" << true;
    QTest::newRow("ten digits") << "1380013800"
                                << "投影仪没有反应" << badPhone << true;
    // Eleven digits, so the length is right and only the first digit is wrong.
    QTest::newRow("starts with 2") << "23800138000"
                                   << "投影仪没有反应" << badPhone << true;
    // Spaces and a line break count as no description. The phone is valid here, so its check
    // passes first.
    QTest::newRow("blank description") << "13800138000"
                                       << "   \n  "
                                       << "请输入您要反馈的问题" << false;
}

void TestReportDialog::invalidInputSendsNothing()
{
    QFETCH(QString, phone);
    QFETCH(QString, detail);
    QFETCH(QString, message);
    QFETCH(bool, phoneFocused);

    ReportDialog *dialog = openDialog(phone, detail);
    // Focus starts in the description, so finding it in the phone field afterwards shows that the
    // dialog moved it there.
    dialog->descriptionEdit()->setFocus();
    QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);

    // No wait before this: the refusal must come within the click itself.
    QCOMPARE(mBoxes->count(), 1);
    QCOMPARE(mBoxes->last().title, QStringLiteral("请输入"));
    QCOMPARE(mBoxes->last().message, message);
    QVERIFY(mBoxes->last().autoTimeout);
    QCOMPARE(dialog->focusWidget() == dialog->phoneEdit(), phoneFocused);
    QVERIFY(dialog->submitButton()->isEnabled());
    // Leaves time for an upload started by mistake to reach the folder.
    QTest::qWait(200);
    QCOMPARE(uploaded(), QStringList());
}

void TestReportDialog::uploadHoldsLogAndContext()
{
    // Today's log, with bytes that are no text of any kind: they travel unchanged.
    const QByteArray log =
        "10:00:00connectDevice: \r\n" + kClassGbk + QByteArray("\r\n\xff\x00\x01 end\r\n", 11);
    const QString logPath = Logging::filePath(reportNow().date());
    QVERIFY(QDir().mkpath(QFileInfo(logPath).absolutePath()));
    QFile file(logPath);
    // WriteOnly empties a file already there, so the log holds exactly these bytes.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(log);
    file.close();

    // The PC's own class is 102 and the selected one 103, so a report that swapped the two would
    // not match.
    PcClass(*Settings::instance()).set(QStringLiteral("三年级二班"), QStringLiteral("102"), PcClass::AtThePc);
    ClassContext::instance()->classId = QStringLiteral("103");
    // Nobody is logged in, which is where "teacher id:-1" in the expected report comes from.
    QCOMPARE(PlatMgr::instance()->login_user_id(), -1);

    ReportDialog *dialog = openDialog(QStringLiteral("13800138000"), QStringLiteral("  投影仪没有反应 \n"));
    QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
    // The upload goes on after the click returns; its result arrives as a message box.
    QVERIFY(mBoxes->waitForBoxes(1, 30000));
    QCOMPARE(mBoxes->last().title, QStringLiteral("上报成功"));
    QCOMPARE(mBoxes->last().message, QStringLiteral("您提交的问题已上报，我们会尽快处理"));
    QVERIFY(dialog->submitButton()->isEnabled());
    QVERIFY(dialog->isVisible());
    QVERIFY(mLog->contains(QStringLiteral("report log file: ") + logPath));

    const QString name = QStringLiteral("report-20240305100000-13800138000.txt");
    QCOMPARE(uploaded(), QStringList{name});
    QFile report(uploadFolder() + QLatin1Char('/') + name);
    QVERIFY(report.open(QIODevice::ReadOnly));
    // The log comes first, byte for byte, then one line per value, each opened by its own line
    // break, so nothing follows the detail. Class name and detail are in GBK, and the detail has
    // lost the spaces and line break typed around it.
    const QByteArray expected = log + "\r\nclass name:" + kClassGbk + "\r\nclass groupid:102" +
                                "\r\nselect class groupid:103" + "\r\nteacher id:-1" +
                                "\r\ndetail:" + kDetailGbk;
    QCOMPARE(report.readAll(), expected);

    // Class, context and log file outlive the dialog, so they are put back for the tests that
    // follow.
    PcClass(*Settings::instance()).clear();
    ClassContext::instance()->reset();
    QFile::remove(logPath);
}

void TestReportDialog::stoppedServerFails()
{
    // The settings still name the port, but nothing listens there any more.
    mServer->stop();
    ReportDialog *dialog = openDialog(QStringLiteral("13800138000"), QStringLiteral("投影仪没有反应"));
    QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
    QVERIFY(mBoxes->waitForBoxes(1, 30000));
    // A second box, such as a late success, would turn up in this time and break the count.
    QTest::qWait(200);
    // Only the failure is told.
    QCOMPARE(mBoxes->count(), 1);
    QCOMPARE(mBoxes->last().title, QStringLiteral("上报失败"));
    QCOMPARE(mBoxes->last().message, QStringLiteral("抱歉，您提交的问题上报失败"));
    QCOMPARE(mBoxes->last().icon, QMessageBox::Critical);
    QVERIFY(dialog->submitButton()->isEnabled());
    // Both inputs stay as typed, so the teacher can submit again without retyping.
    QCOMPARE(dialog->phoneEdit()->text(), QStringLiteral("13800138000"));
    QCOMPARE(dialog->descriptionEdit()->toPlainText(), QStringLiteral("投影仪没有反应"));
    // Later tests need a running server; init() passes them its new port.
    QVERIFY(mServer->start());
}

void TestReportDialog::noServerConfiguredFails()
{
    configureServer(QString(), 21);
    ReportDialog *dialog = openDialog(QStringLiteral("13800138000"), QStringLiteral("投影仪没有反应"));
    QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
    QVERIFY(mBoxes->waitForBoxes(1, 5000));
    QCOMPARE(mBoxes->last().title, QStringLiteral("上报失败"));
    QVERIFY(dialog->submitButton()->isEnabled());
    // The teacher sees the same title as for a failed upload; only the log names the missing
    // setting.
    QVERIFY(mLog->contains(
        QStringLiteral("no problem report server is configured (server.ini report/ftp_host)")));
}

QTEST_MAIN(TestReportDialog)
#include "tst_reportdialog.moc"
