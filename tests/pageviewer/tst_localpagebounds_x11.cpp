// What a local page can make the PC keep, on the real page viewer (it needs an X server): its
// storage stays in the viewer's memory and nothing of it on disk, one page is shown at a time,
// and a page whose renderer is killed is closed and shows again when played again.
#include "courseware/htmlfileoperator.h"
#include "courseware/htmlviewer.h"
#include "courseware/localpageprocess.h"
#include "courseware/localpagewindow.h"
#include "logcapture.h"
#include "pagetestkit.h"
#include "platform/webpageviewloader.h"
#include "sessionbusleftovers.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

constexpr int kPageMs = 30000;

using PageTestKit::evaluate;
using PageTestKit::writeBytes;

} // namespace

class TestLocalPageBoundsX11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> mDir;
    QString mPage;

private Q_SLOTS:
    void initTestCase()
    {
        mDir = std::make_unique<QTemporaryDir>();
        mPage = mDir->filePath(QStringLiteral("exam.html"));
        QVERIFY(writeBytes(mPage,
                           "<!DOCTYPE html><html><head><title>exam</title></head><body>exam</body></html>"));
        WebPageViewLoader::setPluginDirectory(TestEnv::binaryDir() + QStringLiteral("/app/plugins"));
        LocalPageProcess::setProgram(TestEnv::binaryDir() + QStringLiteral("/app/LocalPageViewer"));
    }

    // A page stores what it likes (IndexedDB blobs, local storage, its cache): the viewer keeps
    // it in memory only, and nothing of it is found under the home or the data folders once the
    // page is closed. Started without a session bus (where dbus-launch is installed, libdbus
    // would launch one), the viewer leaves no process behind either.
    void aPageKeepsNothingOnDisk()
    {
        NoSessionBus noBus;
        QTemporaryDir home;
        const QStringList homeVariables{QStringLiteral("HOME"), QStringLiteral("XDG_DATA_HOME"),
                                        QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("XDG_CONFIG_HOME")};
        QMap<QString, QByteArray> before;
        for (const QString &name : homeVariables)
            before.insert(name, qgetenv(qPrintable(name)));
        const auto restore = qScopeGuard([&] {
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                if (it.value().isEmpty())
                    qunsetenv(qPrintable(it.key()));
                else
                    qputenv(qPrintable(it.key()), it.value());
            }
        });
        qputenv("HOME", home.path().toUtf8());
        for (const QString &name : homeVariables.mid(1))
            qunsetenv(qPrintable(name));
        const QString folder = mDir->filePath(QStringLiteral("files/storing"));
        QVERIFY(QDir().mkpath(folder));
        const QString pagePath = folder + QStringLiteral("/storing.html");
        QVERIFY(writeBytes(pagePath, R"(<!DOCTYPE html><html><body><script>
window.stored = 0;
localStorage.setItem('notes', 'n'.repeat(1 << 20));
var open = indexedDB.open('fill', 1);
open.onupgradeneeded = function (e) { e.target.result.createObjectStore('s'); };
open.onerror = function () { window.stored = -1; };
open.onsuccess = function (e) {
  var db = e.target.result;
  function put() {
    var tx = db.transaction('s', 'readwrite');
    tx.objectStore('s').put(new Blob([new Uint8Array(4 << 20).fill(window.stored + 1)]), window.stored);
    tx.oncomplete = function () { window.stored += 1; if (window.stored < 16) put(); };
    tx.onerror = function () { window.stored = -1; };
  }
  put();
};
</script></body></html>)"));
        const auto bytesUnder = [](const QString &root) {
            qint64 total = 0;
            int files = 0;
            QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                total += it.fileInfo().size();
                ++files;
            }
            return qMakePair(files, total);
        };
        {
            HtmlFileOperator op(pagePath, nullptr);
            QSignalSpy closed(&op, &FileOperator::closed_by_user);
            op.play();
            HtmlViewer *viewer = op.viewer();
            QTRY_COMPARE_WITH_TIMEOUT(evaluate(viewer, QStringLiteral("String(window.stored)")),
                                      QStringLiteral("16"), kPageMs);
            // While the page runs, too: what it stored is in memory.
            QCOMPARE(bytesUnder(home.path()).second, 0);
            QPointer<LocalPageProcess> process = viewer->pageProcess();
            const QString scratch = process->scratchFolder();
            QVERIFY(!scratch.isEmpty() && !scratch.startsWith(home.path()));
            const qint64 pid = process->processId();
            op.close();
            QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(pid), 0) != 0, kPageMs);
            // The engine's own folders went with the viewer.
            QTRY_VERIFY(!QFileInfo::exists(scratch));
        }
        // Whatever still runs with the home as its own is left behind (a launched bus never ends).
        const auto processesLeft = [&home] { return NoSessionBus::processesWithHome(home.path()); };
        const auto endLeft = qScopeGuard([&] {
            for (const QString &process : processesLeft())
                ::kill(pid_t(process.section(QLatin1Char(' '), 0, 0).toInt()), SIGKILL);
        });
        QTRY_COMPARE_WITH_TIMEOUT(processesLeft(), QStringList(), kPageMs);
        const auto left = bytesUnder(home.path());
        qInfo() << "a page that stored 64 MiB left" << left.first << "files of" << left.second
                << "bytes under the home";
        QCOMPARE(left.first, 0);
    }

    // One local page is shown at a time: a new page ends the viewer of the one before (whose
    // operator reports its page closed), so viewers and their processes do not pile up.
    void aNewPageReplacesTheOneBefore()
    {
        QList<HtmlFileOperator *> ops;
        QList<QSignalSpy *> closedSpies;
        QList<qint64> viewers;
        const auto cleanup = qScopeGuard([&] {
            qDeleteAll(closedSpies);
            qDeleteAll(ops);
        });
        for (int i = 0; i < 4; ++i) {
            const QString folder = mDir->filePath(QStringLiteral("files/many%1").arg(i));
            QVERIFY(QDir().mkpath(folder));
            const QString pagePath = folder + QStringLiteral("/page.html");
            QVERIFY(writeBytes(pagePath, "<!DOCTYPE html><p>page " + QByteArray::number(i) + "</p>"));
            auto *op = new HtmlFileOperator(pagePath, nullptr);
            ops << op;
            closedSpies << new QSignalSpy(op, &FileOperator::closed_by_user);
            op->play();
            QTRY_VERIFY_WITH_TIMEOUT(op->viewer() && op->viewer()->isLoaded(), kPageMs);
            viewers << op->viewer()->pageProcess()->processId();
            QCOMPARE(LocalPageProcess::runningCount(), 1);
        }
        // A replaced viewer's end is heard when its process has gone, which a loaded machine
        // takes its time over.
        for (int i = 0; i < ops.size() - 1; ++i) {
            QTRY_COMPARE_WITH_TIMEOUT(closedSpies.at(i)->size(), 1, kPageMs);
            QVERIFY(!ops.at(i)->viewer());
            QTRY_VERIFY(::kill(pid_t(viewers.at(i)), 0) != 0);
        }
        QCOMPARE(closedSpies.last()->size(), 0);
        QVERIFY(ops.last()->viewer()->isPageShown());
        QList<qint64> processes;
        LocalPageProcess::treeMemory(viewers.last(), &processes);
        qInfo() << ops.size() << "pages pushed:" << LocalPageProcess::runningCount() << "viewer running with"
                << processes.size() << "processes, holding"
                << (LocalPageProcess::treeMemory(viewers.last()) >> 20) << "MiB";
        ops.last()->close();
    }

    // The kernel kills the page's renderer (as under memory pressure): the viewer does not stay
    // a blank window, the teacher is told, and the page shows again when played again.
    void aKilledRendererClosesThePage()
    {
        // The engine's renderers are forked by its zygotes: the viewer's grandchildren.
        const auto renderers = [](qint64 viewer) {
            QList<qint64> pids;
            LocalPageProcess::treeMemory(viewer, &pids);
            QList<qint64> found;
            for (qint64 pid : pids) {
                QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
                if (!stat.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray text = stat.readAll();
                const qint64 parent = text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
                if (parent != viewer && pids.contains(parent) && parent != pid)
                    found << pid;
            }
            return found;
        };
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("localPageEndedToast"))
                delete widget;
        LogCapture log;
        HtmlFileOperator op(mPage, nullptr);
        QSignalSpy closed(&op, &FileOperator::closed_by_user);
        op.play();
        QTRY_VERIFY_WITH_TIMEOUT(op.viewer()->isLoaded(), kPageMs);
        QPointer<LocalPageProcess> process = op.viewer()->pageProcess();
        QSignalSpy ended(process.data(), &LocalPageProcess::ended);
        const qint64 viewer = process->processId();
        QTRY_VERIFY_WITH_TIMEOUT(!renderers(viewer).isEmpty(), kPageMs);
        for (qint64 pid : renderers(viewer))
            ::kill(pid_t(pid), SIGKILL);
        QVERIFY(closed.wait(kPageMs));
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().value<LocalPageProcess::End>(), LocalPageProcess::End::RendererGone);
        QTRY_VERIFY(::kill(pid_t(viewer), 0) != 0);
        QVERIFY(log.count(QStringLiteral("local page viewer: the page's renderer")) == 1);
        QStringList toasts;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("localPageEndedToast") && widget->isVisible())
                for (const QLabel *label : widget->findChildren<QLabel *>())
                    toasts << label->text();
        }
        QCOMPARE(toasts, QStringList{LocalPageWindow::endText(LocalPageProcess::End::RendererGone)});
        // Played again, the page shows again.
        HtmlFileOperator again(mPage, nullptr);
        again.play();
        QTRY_VERIFY_WITH_TIMEOUT(again.viewer()->isLoaded(), kPageMs);
        QCOMPARE(evaluate(again.viewer(), QStringLiteral("document.title")), QStringLiteral("exam"));
        again.close();
    }
};

QTEST_MAIN(TestLocalPageBoundsX11)
#include "tst_localpagebounds_x11.moc"
