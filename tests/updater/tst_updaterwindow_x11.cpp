#include "updatertestkit.h"

#include "updater/mainwindow.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

using namespace UpdaterTestKit;

// The installer's window on a real X server, held half way through an update of a real
// installation and again when it is done; both screens are kept among the build's artefacts.
class TestUpdaterWindowX11 : public QObject
{
    Q_OBJECT

    // Pixels of the bar's filled part (the palette's highlight) inside area of the screen.
    static int filledPixels(const QImage &screen, const QRect &area, const QColor &fill)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = screen.pixelColor(x, y);
                if (qAbs(c.red() - fill.red()) < 24 && qAbs(c.green() - fill.green()) < 24 &&
                    qAbs(c.blue() - fill.blue()) < 24)
                    ++count;
            }
        }
        return count;
    }

private Q_SLOTS:
    void windowDuringAnUpdate()
    {
        QTemporaryDir tmp;
        const QString root = QDir(tmp.path()).canonicalPath();
        qputenv("XDG_DATA_HOME", QByteArray(root.toUtf8() + "/data"));
        const QString inst = root + QStringLiteral("/inst");
        const QString archive = root + QStringLiteral("/update.zip");
        QVERIFY(makeTree(inst, sampleInstallation()));
        QVERIFY(writeArchive(archive, sampleUpdate()));
        const QString artefacts = QStringLiteral(UPDATER_ARTIFACTS);
        QVERIFY(QDir().mkpath(artefacts));

        // Held at the fifth of nine entries, four of them reported: the bar stands at half.
        QSemaphore reached;
        QSemaphore go;
        QAtomicInt written;
        MainWindow window;
        window.setStarter(AnswerStarter([](const QString &, const QStringList &) { return true; }));
        window.setCheckpoint([&](const QString &step, const QString &) {
            if (step == QLatin1String("entry-written") && ++written == 5) {
                reached.release();
                go.acquire();
            }
        });
        const auto letGo = qScopeGuard([&go] { go.release(1000); });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, 20000));
        window.startUpdate(archive, inst);
        QTRY_VERIFY_WITH_TIMEOUT(reached.available() == 1, 120000);
        auto *bar = window.findChild<QProgressBar *>(QStringLiteral("progressBar"));
        auto *label = window.findChild<QLabel *>(QStringLiteral("label"));
        QTRY_COMPARE(bar->value(), 50);
        QTRY_COMPARE(label->text(), QStringLiteral("正在升级，请勿关机或切断电源"));

        // The bar's filled part is on the screen where the window shows it: its first quarter
        // lies inside the filled half whatever room the style gives the percentage.
        const QRect barOnScreen(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        const QRect filledHalf(barOnScreen.left() + 4, barOnScreen.top() + 8, barOnScreen.width() / 4 - 8,
                               barOnScreen.height() - 16);
        const QColor fill = bar->palette().color(QPalette::Highlight);
        QImage screen;
        QTRY_VERIFY_WITH_TIMEOUT(
            (screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
             filledPixels(screen, filledHalf, fill) > filledHalf.width() * filledHalf.height() / 2),
            30000);
        QVERIFY(screen.save(artefacts + QStringLiteral("/updater_window_during_update.png")));

        go.release();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isUpdating(), 120000);
        QCOMPARE(label->text(), QStringLiteral("升级成功"));
        QVERIFY(window.findChild<QPushButton *>(QStringLiteral("btnStartAnswer"))->isVisible());
        QTest::qWait(300); // let the finished window paint before it is kept for a look
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(
            artefacts + QStringLiteral("/updater_window_finished.png")));
    }

    // A failed update names its cause in full on the window and offers the old program again.
    void windowAfterAFailure()
    {
        QTemporaryDir tmp;
        const QString root = QDir(tmp.path()).canonicalPath();
        qputenv("XDG_DATA_HOME", QByteArray(root.toUtf8() + "/data"));
        const QString inst = root + QStringLiteral("/inst");
        const QString archive = root + QStringLiteral("/damaged.zip");
        QVERIFY(makeTree(inst, sampleInstallation()));
        QFile damaged(archive);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray("PK\x03\x04", 4) + QByteArray(200, 'x'));
        damaged.close();
        MainWindow window;
        window.setStarter(AnswerStarter([](const QString &, const QStringList &) { return true; }));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, 20000));
        window.startUpdate(archive, inst);
        QTRY_VERIFY_WITH_TIMEOUT(!window.isUpdating(), 120000);
        auto *label = window.findChild<QLabel *>(QStringLiteral("label"));
        QCOMPARE(label->text(), QStringLiteral("升级失败：升级文件已损坏。已恢复原来的版本"));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
        QVERIFY(window.findChild<QPushButton *>(QStringLiteral("btnStartAnswer"))->isVisible());
        QVERIFY(window.grab().save(QStringLiteral(UPDATER_ARTIFACTS) +
                                   QStringLiteral("/updater_window_failed.png")));
    }
};

QTEST_MAIN(TestUpdaterWindowX11)
#include "tst_updaterwindow_x11.moc"
