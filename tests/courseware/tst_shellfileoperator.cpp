#include "courseware/fileoperator.h"
#include "courseware/shellfileoperator.h"
#include "documentfilesrig.h"
#include "fakedesktop.h"
#include "foundation/datadir.h"
#include "logcapture.h"
#include "recordinginput.h"
#include "testenv.h"

#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// The shell operator against a fake desktop: the window in front and the closes go to
// FakeDesktop, key strokes to RecordingInput, and file URLs to a recorder set as the desktop's
// handler, so nothing real is opened, typed into or closed.
class TestShellFileOperator : public QObject, public DocumentFilesRig
{
    Q_OBJECT
private:
    QString iniPath() const { return DataDir::instance()->path + QStringLiteral("/file_operator.ini"); }

    void writeIni(bool useHwnd, const QVariant &elapsed)
    {
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("op/use_hwnd"), useHwnd);
        ini.setValue(QStringLiteral("op/elapsed_time"), elapsed);
        ini.sync();
    }

    QString document(const QString &name = QStringLiteral("lesson.txt"))
    {
        const QString path = mFiles->filePath(name);
        // Office names get office contents: the opener is given only files whose contents agree.
        writeFile(path,
                  name.endsWith(QLatin1String(".xlsx")) ? officeBytes(name) : QByteArray("a document\n"));
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        setUpDocumentFiles();
        QCOMPARE(DataDir::instance()->path, mEnv->dataDir());
    }

    void cleanupTestCase() { releaseFileUrls(); }

    void init()
    {
        QFile::remove(iniPath());
        mOpener.urls.clear();
    }

    // Without the settings file the window in front when close() comes is the one closed, when
    // it shows the file (its title names it, with or without its suffix); another program's
    // window in front by then is left open.
    void closeClosesTheFilesWindowInFront()
    {
        FakeDesktop desktop;
        LogCapture log;
        const QString path = document();
        ShellFileOperator op(path);
        desktop.setTitle(0x200, QStringLiteral("lesson - Text Editor"));
        desktop.setTitle(0x300, QStringLiteral("notes.txt - Text Editor"));
        desktop.setActiveWindow(0x100);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(op.play());
        QVERIFY2(timer.elapsed() < 1000, "no wait without op/use_hwnd");
        QVERIFY(log.contains(QStringLiteral("ShellFileOperator::play ") + path));
        QCOMPARE(mOpener.urls.size(), 1);

        // The teacher's other work in front: left open.
        desktop.setActiveWindow(0x300);
        QVERIFY(!op.close());
        QVERIFY(desktop.closed().isEmpty());
        QVERIFY(!log.lines().filter(QStringLiteral("does not show lesson.txt; left open")).isEmpty());

        QVERIFY(op.play());
        desktop.setActiveWindow(0x200);
        QVERIFY(op.close());
        QCOMPARE(desktop.closed(), QList<quint32>{0x200});

        // Nothing in front: nothing to close, and still a success.
        QVERIFY(op.play());
        QVERIFY(op.close());
        QCOMPARE(desktop.closed(), QList<quint32>{0x200});
    }

    // With op/use_hwnd the window in front at the end of the wait is remembered and closed
    // later, even when another one is in front by then; the wait lets events run.
    void rememberedWindowAfterTheWait()
    {
        writeIni(true, 3000);
        FakeDesktop desktop;
        ShellFileOperator op(document());
        desktop.setTitle(0x300, QStringLiteral("lesson.txt"));
        desktop.setActiveWindow(0x100);
        // The opened program comes to the front during the wait.
        QTimer::singleShot(1000, [&desktop] { desktop.setActiveWindow(0x300); });
        QElapsedTimer timer;
        timer.start();
        QVERIFY(op.play());
        const qint64 waited = timer.elapsed();
        QVERIFY2(waited >= 3000, qPrintable(QString::number(waited)));
        QVERIFY2(waited < 8000, qPrintable(QString::number(waited)));

        desktop.setActiveWindow(0x400);
        QVERIFY(op.close());
        QCOMPARE(desktop.closed(), QList<quint32>{0x300});
    }

    void rememberedWindowAtOnce_data()
    {
        QTest::addColumn<int>("elapsed");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -500;
    }

    // A wait of 0 or less takes the window in front right after the open call, before anything
    // else has run.
    void rememberedWindowAtOnce()
    {
        QFETCH(int, elapsed);
        writeIni(true, elapsed);
        FakeDesktop desktop;
        ShellFileOperator op(document());
        desktop.setTitle(0x100, QStringLiteral("lesson.txt"));
        desktop.setActiveWindow(0x100);
        QTimer::singleShot(0, [&desktop] { desktop.setActiveWindow(0x200); });
        QElapsedTimer timer;
        timer.start();
        QVERIFY(op.play());
        QVERIFY(timer.elapsed() < 1000);
        QTRY_COMPARE(desktop.activeWindow(), quint32(0x200));
        QVERIFY(op.close());
        QCOMPARE(desktop.closed(), QList<quint32>{0x100});
    }

    void keyStrokes_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("zoom_in") << "zoom_in"
                                 << QStringList{"Control_L down", "KP_Subtract down", "KP_Subtract up",
                                                "Control_L up"};
        QTest::newRow("zoom_out") << "zoom_out"
                                  << QStringList{"Control_L down", "KP_Add down", "KP_Add up",
                                                 "Control_L up"};
        QTest::newRow("page_down") << "page_down" << QStringList{"Next down", "Next up"};
        QTest::newRow("page_up") << "page_up" << QStringList{"Prior down", "Prior up"};
        QTest::newRow("pause") << "pause" << QStringList{"XF86AudioPlay down", "XF86AudioPlay up"};
        QTest::newRow("volume_up") << "volume_up"
                                   << QStringList{"XF86AudioRaiseVolume down", "XF86AudioRaiseVolume up"};
        QTest::newRow("volume_down") << "volume_down"
                                     << QStringList{"XF86AudioLowerVolume down", "XF86AudioLowerVolume up"};
        QTest::newRow("goto_page") << "goto_page" << QStringList{};
        QTest::newRow("fast_forward") << "fast_forward" << QStringList{};
        QTest::newRow("fast_backward") << "fast_backward" << QStringList{};
    }

    // Each word is one uninterrupted key sequence to the window in front.
    void keyStrokes()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, events);
        RecordingInput input;
        FakeDesktop desktop;
        ShellFileOperator op(document());
        QVERIFY(callOperation(&op, operation));
        QCOMPARE(input.events(), events);
        QCOMPARE(input.sends(), events.isEmpty() ? 0 : 1);
        QVERIFY(mOpener.urls.isEmpty());
        QVERIFY(desktop.closed().isEmpty());
    }

    void pathReachesTheOpenerAsOneFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces and ampersand") << "Lesson 3 & 4 notes.xlsx";
        QTest::newRow("url characters") << "50% done #1 ?=x.txt";
        QTest::newRow("chinese") << QStringLiteral("第三课 课堂练习.txt");
        QTest::newRow("backslash") << "unit\\two.txt";
    }

    void pathReachesTheOpenerAsOneFile()
    {
        QFETCH(QString, name);
        const QString path = document(name);
        ShellFileOperator op(path);
        QVERIFY(op.play());
        QCOMPARE(mOpener.urls.size(), 1);
        const QUrl url = mOpener.urls.first();
        QVERIFY(url.isLocalFile());
        QVERIFY(isCopyOf(url, path));
        QVERIFY(!url.hasQuery());
        QVERIFY(!url.hasFragment());
        QVERIFY(QFileInfo::exists(url.toLocalFile()));
    }

    void programsAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("executable");
        QTest::newRow("executable") << "tool"
                                    << QByteArray("\x7f"
                                                  "ELF\x02\x01\x01",
                                                  7)
                                    << true;
        QTest::newRow("script") << "setup.txt" << QByteArray("#!/bin/sh\nrm -rf ~\n") << false;
        QTest::newRow("launcher") << "lesson.desktop"
                                  << QByteArray("[Desktop Entry]\nType=Application\nExec=xterm\n") << false;
    }

    // Nothing that would start a program reaches the desktop; the refusal is logged, and
    // close() then leaves the windows alone, since none of them is the file's.
    void programsAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        const QString path = mFiles->filePath(name);
        QVERIFY(writeFile(path, content));
        if (executable)
            QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner));
        FakeDesktop desktop;
        desktop.setActiveWindow(0x100);
        LogCapture log;
        ShellFileOperator op(path);
        QVERIFY(!op.play());
        QVERIFY(mOpener.urls.isEmpty());
        QCOMPARE(log.count(QStringLiteral("ShellFileOperator: refused to open ") + path), 1);
        op.resume();
        QVERIFY(mOpener.urls.isEmpty());
        QVERIFY(op.close());
        QVERIFY(desktop.closed().isEmpty());
    }

    // The operator never reports a close, so the executor resumes it on the next play of the
    // path: the file opens again each time.
    void resumeOpensTheFileAgain()
    {
        const QString path = document();
        ShellFileOperator op(path);
        QVERIFY(op.play());
        op.close();
        op.resume();
        QCOMPARE(mOpener.urls.size(), 2);
        QVERIFY(isCopyOf(mOpener.urls.at(1), path));
    }

    void replacedAfterTheCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("replacement");
        QTest::newRow("text becomes a page")
            << "notes.txt" << QByteArray("<html><script>alert(1)</script></html>");
        QTest::newRow("document becomes a java archive")
            << "lesson.xlsx" << QByteArray("PK\x03\x04META-INF/MANIFEST.MF");
    }

    // A phone's upload of the same name replaces the file the moment the desktop starts its
    // program: what the program reads is still the file that was checked, and the pushed
    // file's new contents never reach it.
    void replacedAfterTheCheck()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, replacement);
        const QString path = document(name);
        QFile checked(path);
        QVERIFY(checked.open(QIODevice::ReadOnly));
        const QByteArray original = checked.readAll();
        checked.close();
        QByteArray reached;
        mOpener.onOpen = [&](const QUrl &url) {
            // An atomic replace, as an upload makes it, then what the program opens.
            const QString fresh = path + QStringLiteral(".new");
            writeFile(fresh, replacement);
            QFile::remove(path);
            QFile::rename(fresh, path);
            QFile opened(url.toLocalFile());
            if (opened.open(QIODevice::ReadOnly))
                reached = opened.readAll();
        };
        ShellFileOperator op(path);
        const bool played = op.play();
        mOpener.onOpen = nullptr;
        QVERIFY(played);
        QCOMPARE(mOpener.urls.size(), 1);
        QCOMPARE(reached, original);
        QVERIFY(mOpener.urls.first().toLocalFile() != path);
    }

    // The executor may dispose of the operator while play() waits and runs its commands.
    void disposedDuringTheWait()
    {
        writeIni(true, 500);
        FakeDesktop desktop;
        auto *op = new ShellFileOperator(document());
        QTimer::singleShot(100, op, [op] { op->deleteLater(); });
        QPointer<ShellFileOperator> watch(op);
        op->play();
        QTRY_VERIFY(watch.isNull());
    }

    // A long document is copied off the GUI thread: the screen's events run while the copy is
    // made, the desktop then gets the copy; an operator disposed of meanwhile opens nothing and
    // leaves no copy.
    void largeDocumentIsCopiedWhileEventsRun_data()
    {
        QTest::addColumn<bool>("disposed");
        QTest::newRow("opened") << false;
        QTest::newRow("disposed of while copying") << true;
    }
    void largeDocumentIsCopiedWhileEventsRun()
    {
        QFETCH(bool, disposed);
        const QString path = mFiles->filePath(QStringLiteral("long handout.pdf"));
        QVERIFY(writeFile(path, "%PDF-1.4\n% a handout\n"));
        {
            QFile file(path);
            QVERIFY(file.resize(qint64(512) << 20));
            // Writable by the group: copied byte for byte (a file only its owner writes would be
            // linked at once, and the copy would take no time to watch).
            QVERIFY(file.setPermissions(file.permissions() | QFile::WriteGroup));
        }
        const auto copies = [] {
            QStringList found;
            QDirIterator it(FileOperator::copiesFolder(), {QStringLiteral("long handout.pdf")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                found << it.next();
            return found;
        };
        const QStringList before = copies();
        FakeDesktop desktop;
        auto *op = new ShellFileOperator(path);
        QPointer<ShellFileOperator> watch(op);
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, &tick, [&] {
            ++ticks;
            if (disposed && ticks == 2)
                delete op;
        });
        tick.start(5);
        const bool opened = op->play();
        tick.stop();
        QVERIFY2(ticks > 1, "the event loop ran while the copy was made");
        if (disposed) {
            QVERIFY(!opened);
            QVERIFY(watch.isNull());
            QVERIFY(mOpener.urls.isEmpty());
            QCOMPARE(copies(), before);
            return;
        }
        QVERIFY(opened);
        QCOMPARE(mOpener.urls.size(), 1);
        QCOMPARE(copies(), before + QStringList{mOpener.urls.first().toLocalFile()});
        delete op;
    }

    // The desktop's real opener, stood in for by a script first on the PATH that answers once the
    // test lets it: play() returns while the opener still runs (the GUI thread never waits for
    // it), and when it ends with a failure (xdg-open's 3: no program for the type) the teacher
    // is told; when it opened the file nothing is said.
    void openersAnswerIsWaitedForAwayFromTheScreen_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("told");
        QTest::newRow("no program for the type") << 3 << true;
        QTest::newRow("the action failed") << 4 << true;
        QTest::newRow("opened") << 0 << false;
    }
    void openersAnswerIsWaitedForAwayFromTheScreen()
    {
        QFETCH(int, status);
        QFETCH(bool, told);
        const auto toasts = [] {
            QList<QWidget *> found;
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == QLatin1String("shellOpenFailedToast"))
                    found << widget;
            }
            return found;
        };
        qDeleteAll(toasts());
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString go = bin.filePath(QStringLiteral("go"));
        const QString pidFile = bin.filePath(QStringLiteral("pid"));
        {
            QFile opener(bin.filePath(QStringLiteral("xdg-open")));
            QVERIFY(opener.open(QIODevice::WriteOnly));
            opener.write(QStringLiteral("#!/bin/sh\necho $$ > '%1'\nwhile [ ! -e '%2' ]; do sleep 0.02; done\nexit %3\n")
                             .arg(pidFile, go)
                             .arg(status)
                             .toUtf8());
            opener.close();
            QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        UrlOpenRecorder::releaseFileOpens();
        const auto restore = qScopeGuard([this, path] {
            qputenv("PATH", path);
            mOpener.recordFileOpens();
        });

        LogCapture log;
        ShellFileOperator op(document());
        QVERIFY(op.play());
        // Back from play() while the opener waits for the word to answer.
        const auto openerPid = [&pidFile] {
            QFile file(pidFile);
            return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed()) : QString();
        };
        QTRY_VERIFY(!openerPid().isEmpty());
        const QString pid = openerPid();
        QVERIFY(toasts().isEmpty());
        QVERIFY(writeFile(go, ""));
        // Ended and its status taken.
        QTRY_VERIFY(!QFileInfo::exists(QStringLiteral("/proc/") + pid));
        const QString failed = QStringLiteral("ShellFileOperator: the desktop could not open ");
        if (told) {
            QVERIFY(log.waitFor(failed, 15000));
            QCOMPARE(toasts().size(), 1);
            QCOMPARE(toasts().first()->findChild<QLabel *>()->text(), ShellFileOperator::cannotOpenText());
        } else {
            QCoreApplication::processEvents();
            QVERIFY(toasts().isEmpty());
            QCOMPARE(log.count(failed), 0);
        }
    }
};

QTEST_MAIN(TestShellFileOperator)
#include "tst_shellfileoperator.moc"
