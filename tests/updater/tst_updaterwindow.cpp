/*
 * Runs the installer's window and its start logic inside the test process, over archives and an
 * installation built in one temporary folder. The set-up makes a good and a damaged archive, then
 * performs one good update to record the installation's manifest before and after it. The tests
 * compare what they leave on disk with one of these two manifests, so the installation is rebuilt
 * before each of them while the archives are shared. Starts of the main program go to a recording
 * callback, and a checkpoint with two semaphores holds the worker at a chosen step while the
 * window is examined.
 */
#include "updatertestkit.h"

#include "updater/mainwindow.h"
#include "updater/updaterprogram.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <memory>

using namespace UpdaterTestKit;

namespace {

constexpr int kRunMs = 120000;

// Holds the worker at the given occurrence of a step until the test lets it go on.
struct Pause
{
    // Step name and count are set before the update starts. From then on the worker's side only
    // reads them and counts in the atomic.
    QString step;
    int occurrence = 0;
    QAtomicInt seen;
    // Released by the worker when it arrives at the step; the test polls it.
    QSemaphore reached;
    // Acquired by the worker, which stays blocked until the test releases it.
    QSemaphore go;
};

} // namespace

// The installer's window over a real worker and real archives in a temporary folder, and what the
// program does at start with its arguments and with a run that died before.
class TestUpdaterWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir *mTmp = nullptr;
    // Manifest of the untouched sample installation, expected after any rollback. Like mNew it is
    // written once in initTestCase and must not change afterwards.
    QMap<QString, QString> mOld;
    // Manifest after one complete update with the good archive, expected after each successful
    // update.
    QMap<QString, QString> mNew;
    // Programs handed to the recording starter, one entry a start; mStartedArguments holds the
    // arguments at the same index. Both are emptied before each test.
    QStringList mStarted;
    QList<QStringList> mStartedArguments;

    // The canonical path has symbolic links resolved, and all other paths here are built on it. It
    // is empty if the folder does not exist, so mTmp has to be valid first.
    QString root() const { return QDir(mTmp->path()).canonicalPath(); }
    QString inst() const { return root() + QStringLiteral("/inst"); }
    QString goodArchive() const { return root() + QStringLiteral("/good.zip"); }
    QString damagedArchive() const { return root() + QStringLiteral("/damaged.zip"); }
    QString marker() const { return inst() + QStringLiteral("/updater/update.marker"); }

    // Notes the call and returns true without launching a process. The callback keeps a pointer to
    // this test object and writes to its lists.
    AnswerStarter recordingStarter()
    {
        return AnswerStarter([this](const QString &program, const QStringList &arguments) {
            mStarted << program;
            mStartedArguments << arguments;
            return true;
        });
    }

    // The three finders go by object name, so renaming a widget in the form makes them return
    // null.
    static QLabel *label(const QWidget &window)
    {
        return window.findChild<QLabel *>(QStringLiteral("label"));
    }
    static QProgressBar *bar(const QWidget &window)
    {
        return window.findChild<QProgressBar *>(QStringLiteral("progressBar"));
    }
    static QPushButton *button(const QWidget &window)
    {
        return window.findChild<QPushButton *>(QStringLiteral("btnStartAnswer"));
    }

    // An update run by the worker in a process of its own, killed (SIGKILL) after its second
    // installed entry: its marker stays behind with nobody holding the lock.
    void leaveADeadRun()
    {
        // The runner reports its steps as lines on its output and waits for a newline after each,
        // which lets this side decide exactly where it dies.
        QProcess runner;
        runner.start(runnerProgram(),
                     {"update", goodArchive(), inst(), root() + "/runner-backup", "--pause"});
        QVERIFY(runner.waitForStarted(30000));
        int written = 0;
        while (written < 2) {
            // Lines already buffered are looked for first: waitForReadyRead waits for new data and
            // would time out while the runner itself is waiting for an answer.
            QVERIFY2(runner.canReadLine() || runner.waitForReadyRead(kRunMs), "the worker stopped reporting");
            while (written < 2 && runner.canReadLine()) {
                if (runner.readLine().startsWith("step entry-written"))
                    ++written;
                // The second entry-written line gets no answer, so the runner is still held at
                // that step when it is killed and cannot run on to the end of the update.
                if (written < 2)
                    runner.write("\n");
            }
        }
        runner.kill();
        QVERIFY(runner.waitForFinished(30000));
        // Without the marker there would be no interrupted run for the next start to find, and the
        // tests built on it would prove nothing.
        QVERIFY(QFile::exists(marker()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        mTmp = new QTemporaryDir;
        QVERIFY(mTmp->isValid());
        // The installer's per-user folder (backups) goes to a throw-away place.
        qputenv("XDG_DATA_HOME", QByteArray(root().toUtf8() + "/data"));
        QVERIFY(writeArchive(goodArchive(), sampleUpdate()));
        QList<Item> damaged = sampleUpdate();
        Item bad = file("zz/damaged", "UNIQUE-DAMAGED-CONTENT-0123456789");
        // Stored without compression, the text stands as it is in the archive, where damage() can
        // find it by a part of its content.
        bad.stored = true;
        // Appended as the last entry, behind all those of the good update.
        damaged << bad;
        QVERIFY(writeArchive(damagedArchive(), damaged));
        QVERIFY(damage(damagedArchive(), "DAMAGED-CONTENT"));

        QVERIFY(makeTree(inst(), sampleInstallation()));
        mOld = manifest(inst());
        MainWindow window;
        window.startUpdate(goodArchive(), inst());
        QTRY_VERIFY_WITH_TIMEOUT(!window.isUpdating(), kRunMs);
        mNew = manifest(inst());
        // If both manifests were equal, comparing with them could not tell an installed update
        // from one rolled back.
        QVERIFY(mNew != mOld);
    }
    void cleanupTestCase() { delete mTmp; }
    // Runs before every data row too. The old folder goes completely, since files added by an
    // update or a marker left by a dead run would otherwise carry over into the next test.
    void init()
    {
        mStarted.clear();
        mStartedArguments.clear();
        QDir(inst()).removeRecursively();
        QVERIFY(makeTree(inst(), sampleInstallation()));
    }

    void formAsDesigned_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("bar") << "progressBar"
                             << "QProgressBar" << QRect(50, 110, 521, 31) << false;
        QTest::newRow("label") << "label"
                               << "QLabel" << QRect(50, 50, 491, 51) << false;
        QTest::newRow("button") << "btnStartAnswer"
                                << "QPushButton" << QRect(210, 180, 171, 41) << true;
    }
    void formAsDesigned()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QRect, geometry);
        QFETCH(bool, hidden);
        MainWindow window;
        window.show();
        QCOMPARE(window.objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Tavoro升级"));
        QCOMPARE(window.size(), QSize(581, 255));
        QCOMPARE(window.centralWidget()->objectName(), QStringLiteral("centralWidget"));
        QWidget *widget = window.centralWidget()->findChild<QWidget *>(name);
        QVERIFY(widget);
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
        QCOMPARE(widget->geometry(), geometry);
        // isHidden() tells whether the widget itself was hidden, whatever the state of its
        // parents.
        QCOMPARE(widget->isHidden(), hidden);
        QCOMPARE(bar(window)->minimum(), 0);
        QCOMPARE(bar(window)->maximum(), 100);
        QCOMPARE(bar(window)->value(), 0);
        QCOMPARE(label(window)->text(), QString());
        QCOMPARE(button(window)->text(), QStringLiteral("启动Tavoro"));
    }

    // The slots put each report of the worker in the window.
    void slotsShowTheReports_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("finished"); // -1: not finished, 0: failed, 1: installed
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("buttonShown");
        QTest::newRow("working") << "正在升级，请勿关机或切断电源" << 37 << -1
                                 << "正在升级，请勿关机或切断电源" << false;
        QTest::newRow("installed") << "正在升级，请勿关机或切断电源" << 100 << 1 << "升级成功" << true;
        // A failure names its cause (none known here: the log's) and offers the old program.
        QTest::newRow("failed") << "升级时发生错误，正在回退" << 55 << 0
                                << "升级失败：原因见升级日志。已恢复原来的版本" << true;
    }
    void slotsShowTheReports()
    {
        QFETCH(QString, action);
        QFETCH(int, progress);
        QFETCH(int, finished);
        QFETCH(QString, text);
        QFETCH(bool, buttonShown);
        MainWindow window;
        // The window has to be shown, because isVisible() of the button is false as long as its
        // parent is hidden.
        window.show();
        window.onActionChanged(action);
        window.onProgressChanged(progress);
        // With -1 the window stays in the working state and keeps the action's text. With 0 or 1
        // the outcome replaces that text, while the bar keeps its value: the failed row still
        // expects 55.
        if (finished >= 0)
            window.onUpdateFinished(finished == 1);
        QCOMPARE(label(window)->text(), text);
        QCOMPARE(bar(window)->value(), progress);
        QCOMPARE(button(window)->isVisible(), buttonShown);
    }

    // Held at a step, the window shows what the worker is doing, and it cannot be closed until
    // the worker has finished.
    void followsTheWorkerAndStaysOpen_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("progress");
        QTest::addColumn<QString>("result");
        QTest::newRow("backing up") << false << "backup-entry" << 3 << "正在准备升级文件" << 5 << "升级成功";
        // The worker is held at the third entry before it counts, so two of nine are done: 10 + 90
        // * 2 / 9 = 10 + 180 / 9 = 30.
        QTest::newRow("third entry written")
            << false << "entry-written" << 3 << "正在升级，请勿关机或切断电源" << 10 + 90 * 2 / 9
            << "升级成功";
        // The progress of -1 leaves the bar unchecked in this row.
        QTest::newRow("rolling back") << true << "rollback-removed" << 1 << "升级时发生错误，正在回退" << -1
                                      << "升级失败：升级文件已损坏。已恢复原来的版本";
    }
    void followsTheWorkerAndStaysOpen()
    {
        QFETCH(bool, damaged);
        QFETCH(QString, step);
        QFETCH(int, occurrence);
        QFETCH(QString, action);
        QFETCH(int, progress);
        QFETCH(QString, result);
        // Shared between the test and the checkpoint, so the semaphores live as long as either
        // still uses them.
        auto pause = std::make_shared<Pause>();
        pause->step = step;
        pause->occurrence = occurrence;

        // Created before the guard below and therefore destroyed after it, also when a check
        // returns early.
        MainWindow window;
        window.setStarter(recordingStarter());
        window.setCheckpoint([pause](const QString &reached, const QString &) {
            // Only the wanted step is counted, and only the exact count holds: with occurrence 3
            // the fourth and later ones pass, so a single release is enough to finish the run.
            if (reached == pause->step && ++pause->seen == pause->occurrence) {
                pause->reached.release();
                pause->go.acquire();
            }
        });
        // Whatever fails below, the worker is let go before the window waits for it.
        const auto letGo = qScopeGuard([pause] { pause->go.release(1000); });
        window.show();
        // Connected before the update starts, or the first values could be missed.
        QSignalSpy values(bar(window), &QProgressBar::valueChanged);
        window.startUpdate(damaged ? damagedArchive() : goodArchive(), inst());
        // Polled rather than acquired: blocking here would stop the event loop that brings the
        // worker's reports to the window.
        QTRY_VERIFY_WITH_TIMEOUT(pause->reached.available() == 1, kRunMs);

        // The worker may be held before its last report has been handled, so text and value are
        // waited for.
        QTRY_COMPARE(label(window)->text(), action);
        if (progress >= 0)
            QTRY_COMPARE(bar(window)->value(), progress);
        QVERIFY(window.isUpdating());
        // close() returns false when the window refuses the close event.
        QVERIFY(!window.close());
        QTest::keyClick(&window, Qt::Key_Escape); // nor by Escape
        QVERIFY(window.isVisible());
        QVERIFY(button(window)->isHidden());

        pause->go.release();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isUpdating(), kRunMs);
        QCOMPARE(label(window)->text(), result);
        // After a failure too: the button starts the old program again.
        QVERIFY(button(window)->isVisible());
        // The damaged archive must leave the old files exactly, the good one the new files.
        QCOMPARE(differences(damaged ? mOld : mNew, manifest(inst())), QStringList());
        if (!damaged) {
            // The bar went through every value the worker reported, in order.
            QList<int> seen;
            for (const QList<QVariant> &args : values)
                seen << args.at(0).toInt();
            // 5 comes from the preparation, then 10 + 90 * n / 9 for n from 0 to 9. The initial 0
            // is absent because valueChanged reports changes only.
            QCOMPARE(seen, (QList<int>{5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
            // The start button has the focus: Return or Space on it starts the program.
            QCOMPARE(window.focusWidget(), button(window));
        }
        // Once done, Escape closes the window without starting the program.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        QVERIFY(window.close());
        QVERIFY(mStarted.isEmpty());
    }

    // The causes a failed write stands for, as the window names them.
    void failureCauses_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("disk full") << ENOSPC << "磁盘空间不足";
        QTest::newRow("quota") << EDQUOT << "磁盘空间不足";
        QTest::newRow("folder not writable") << EACCES << "没有写入程序文件夹的权限";
        QTest::newRow("read-only disk") << EROFS << "没有写入程序文件夹的权限";
        QTest::newRow("anything else") << EIO << "原因见升级日志";
    }
    void failureCauses()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        // Goes from errno to cause to text, without a window or a worker. Different errors may
        // share a cause, as ENOSPC and EDQUOT do.
        QCOMPARE(UpdateThread::failureText(UpdateThread::failureOf(error)), text);
    }

    void missingArchiveFails()
    {
        MainWindow window;
        window.show();
        window.startUpdate(root() + QStringLiteral("/no-such.zip"), inst());
        QTRY_VERIFY_WITH_TIMEOUT(!window.isUpdating(), kRunMs);
        // An archive that cannot be found is reported with the same text as a damaged one.
        QCOMPARE(label(window)->text(), QStringLiteral("升级失败：升级文件已损坏。已恢复原来的版本"));
        QVERIFY(button(window)->isVisible());
        QCOMPARE(differences(mOld, manifest(inst())), QStringList());
    }

    // What the program does for its arguments, with and without a run that died on its own
    // installation before: the rollback always comes first.
    void programStart_data()
    {
        // "$zip" and "$inst" stand for the real paths, which the test fills in.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("deadRun");
        QTest::addColumn<bool>("windowShown");
        QTest::addColumn<bool>("answerStarted");
        QTest::addColumn<bool>("tooFew");
        QTest::addColumn<bool>("endsNew");
        QTest::newRow("no arguments") << QStringList() << false << false << false << true << false;
        QTest::newRow("one argument") << QStringList{"$zip"} << false << false << false << true << false;
        QTest::newRow("three arguments, the first two used")
            << QStringList{"$zip", "$inst", "$zip"} << false << true << false << false << true;
        QTest::newRow("no arguments after a dead run")
            << QStringList() << true << false << true << false << false;
        // One argument is too few for an update and is no request to start either: the old files
        // come back, but the main program is not started.
        QTest::newRow("one argument after a dead run")
            << QStringList{"$inst"} << true << false << false << true << false;
        QTest::newRow("an update after a dead run")
            << QStringList{"$zip", "$inst"} << true << true << false << false << true;
        // The start script runs the installer first when it finds a marker, and hands on the
        // program's arguments; another start may have put the installation back meanwhile.
        QTest::newRow("the start script after a dead run")
            << QStringList{"--then-start", "--", "-r", "a b"} << true << false << true << false << false;
        QTest::newRow("the start script, nothing left to put back")
            << QStringList{"--then-start", "--", "-r", "a b"} << false << false << true << false << false;
    }
    void programStart()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, deadRun);
        QFETCH(bool, windowShown);
        QFETCH(bool, answerStarted);
        QFETCH(bool, tooFew);
        QFETCH(bool, endsNew);
        if (deadRun)
            leaveADeadRun();
        arguments.replaceInStrings(QStringLiteral("$zip"), goodArchive());
        arguments.replaceInStrings(QStringLiteral("$inst"), inst());
        // start() takes the whole command line with the program's path first, so the first real
        // argument is at index 1.
        arguments.prepend(inst() + QStringLiteral("/updater/Updater"));

        LogCatcher log;
        UpdaterProgram program(recordingStarter());
        // Has to be known before start(), which looks there for the run that died.
        program.setOwnInstallation(inst());
        QCOMPARE(program.start(arguments), windowShown);
        QCOMPARE(program.recovery(),
                 deadRun ? UpdateThread::Recovery::RolledBack : UpdateThread::Recovery::Nothing);
        QVERIFY(!QFile::exists(marker()));
        QCOMPARE(log.contains("you dont have enough arguments to run"), tooFew);
        QCOMPARE(mStarted, answerStarted ? QStringList{inst() + "/Answer"} : QStringList());
        // Everything behind "--" is handed on unchanged, "a b" as one argument. In the other rows
        // the main program starts without arguments; value(1) gives an empty string where there is
        // none.
        if (answerStarted)
            QCOMPARE(mStartedArguments.first(), arguments.value(1) == QLatin1String("--then-start")
                                                    ? (QStringList{"-r", "a b"})
                                                    : QStringList());
        QCOMPARE(program.window() != nullptr, windowShown);
        if (windowShown) {
            QVERIFY(program.window()->isVisible());
            QCOMPARE(program.window()->installDir(), inst());
            QTRY_VERIFY_WITH_TIMEOUT(!program.window()->isUpdating(), kRunMs);
            QCOMPARE(label(*program.window())->text(), QStringLiteral("升级成功"));
        }
        // An update after a dead run must end like one on an untouched installation, with nothing
        // left of the mix.
        QCOMPARE(differences(endsNew ? mNew : mOld, manifest(inst())), QStringList());
    }

    // Kept last: the quit it asks for stays in force for every event loop of the test process.
    void finishButtonStartsAnswerAndQuits()
    {
        LogCatcher log;
        MainWindow window;
        window.setStarter(recordingStarter());
        window.show();
        window.startUpdate(goodArchive(), inst());
        QTRY_VERIFY_WITH_TIMEOUT(button(window)->isVisible(), kRunMs);
        // Finishing the update starts nothing by itself; only the button does.
        QVERIFY(mStarted.isEmpty());

        // The zero timer delivers the click once loop.exec() is running, so the quit it triggers
        // ends that loop with code 0.
        QTimer::singleShot(0, &window, [&window] { QTest::mouseClick(button(window), Qt::LeftButton); });
        QEventLoop loop;
        // If no quit comes, the loop ends with 99 and the comparison fails instead of the test
        // hanging.
        QTimer::singleShot(kRunMs, &loop, [&loop] { loop.exit(99); });
        QCOMPARE(loop.exec(), 0);
        QCOMPARE(mStarted, QStringList{inst() + QStringLiteral("/Answer")});
        QVERIFY(log.contains(QStringLiteral("begin exec  \"%1/Answer\"").arg(inst())));
    }
};

// These tests create real widgets and so need the application object of QTEST_MAIN, not the
// guiless variant. The moc file is included after it because the class with Q_OBJECT is declared
// in this source file.
QTEST_MAIN(TestUpdaterWindow)
#include "tst_updaterwindow.moc"
