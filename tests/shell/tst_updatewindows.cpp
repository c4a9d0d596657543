// The update's two windows: the question with its one visible button, the progress window with
// its texts and bar, and both driven by a real check and download the way their owners drive them.
#include "updatefixture.h"

#include "foundation/settings.h"
#include "shell/updateprompt.h"
#include "shell/updaterwindow.h"
#include "shell/updatetipwindow.h"
#include "testwaits.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {

// Builds the update windows as live widgets, finds their labels and buttons by object name, and
// drives them with synthetic clicks and keys while signal spies count confirmations. The window
// cases work on a bare window, whereas the last one runs an updater against the fixture's fake
// platform, from check to hand-over. All cases share one process, and a window left over from one
// could be picked up by a later search of the top-level widgets. A QPointer turning null shows
// that a closed window has deleted itself.
template <typename T> T *part(QWidget *window, const char *name)
{
    // The search covers nested children and yields null when the name or the type does not fit, so
    // a renamed widget shows up as a null pointer here.
    return window->findChild<T *>(QLatin1String(name));
}

// Takes the first match among the top-level widgets, hidden ones included, so the caller checks
// visibility itself and no earlier progress window may still exist.
UpdaterWindow *openProgressWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<UpdaterWindow *>(widget))
            return window;
    return nullptr;
}

} // namespace

class TestUpdateWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void question()
    {
        QPointer<UpdateTipWindow> tip =
            new UpdateTipWindow(QStringLiteral("6.0"), QStringLiteral("1. 修复了若干问题"));
        tip->show();
        QVERIFY(QTest::qWaitForWindowExposed(tip, kWindowWaitMs));
        QCOMPARE(tip->windowTitle(), QStringLiteral("版本升级"));
        QCOMPARE(part<QLabel>(tip, "label")->text(), QStringLiteral("发现新版本6.0，是否升级？"));
        QCOMPARE(part<QLabel>(tip, "labelDesc")->text(), QStringLiteral("1. 修复了若干问题"));
        QPushButton *confirmButton = part<QPushButton>(tip, "btnConfirm");
        QCOMPARE(confirmButton->text(), QStringLiteral("现在升级"));
        QVERIFY(confirmButton->isVisible());

        QSignalSpy confirmed(tip.data(), &UpdateTipWindow::confirm);
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        QCOMPARE(confirmed.size(), 1);
        // Deletion may come only through the event loop, which this macro keeps running while it
        // polls.
        QTRY_VERIFY(tip.isNull());
    }

    // Declining needs no title bar: without a window manager there is none to close the offer by.
    void declineWithoutTitleBar()
    {
        QPointer<UpdateTipWindow> tip = new UpdateTipWindow(QStringLiteral("6.0"), QString());
        tip->show();
        QVERIFY(QTest::qWaitForWindowExposed(tip, kWindowWaitMs));
        QPushButton *cancelButton = part<QPushButton>(tip, "btnCancel");
        QCOMPARE(cancelButton->text(), QStringLiteral("暂不升级"));
        QVERIFY(cancelButton->isVisible());
        QSignalSpy confirmed(tip.data(), &UpdateTipWindow::confirm);
        QTest::mouseClick(cancelButton, Qt::LeftButton);
        QTRY_VERIFY(tip.isNull());
        // Read after the window is gone, so a confirm sent while closing would be counted too; the
        // spy keeps its records beyond the sender's life.
        QCOMPARE(confirmed.size(), 0);
    }

    // The platform's version name and release notes are shown as the text they are, markup and all.
    void platformTextsPlain()
    {
        const QString version = QStringLiteral("<b>6.0</b>");
        const QString desc = QStringLiteral("<img src=\"file:///etc/os-release\"><h1>大字</h1>");
        QPointer<UpdateTipWindow> tip = new UpdateTipWindow(version, desc);
        auto *title = part<QLabel>(tip, "label");
        auto *notes = part<QLabel>(tip, "labelDesc");
        QVERIFY(title && notes);
        // text() returns the string as it was set whatever the format, so only the format shows
        // that the markup is not rendered.
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QCOMPARE(notes->textFormat(), Qt::PlainText);
        QVERIFY(title->text().contains(version));
        QCOMPARE(notes->text(), desc);
        tip->close();
        QTRY_VERIFY(!tip);
        auto *progress = new UpdaterWindow;
        progress->setDownloadVersion(version);
        QCOMPARE(part<QLabel>(progress, "label")->textFormat(), Qt::PlainText);
        QVERIFY(part<QLabel>(progress, "label")->text().endsWith(version));
        // This window was never shown or closed, so nothing else would delete it.
        delete progress;
    }

    void declinedByClosing()
    {
        QPointer<UpdateTipWindow> tip = new UpdateTipWindow(QStringLiteral("6.0"), QString());
        QSignalSpy confirmed(tip.data(), &UpdateTipWindow::confirm);
        tip->show();
        tip->close();
        QTRY_VERIFY(tip.isNull());
        QCOMPARE(confirmed.size(), 0);
    }

    // Once the teacher is in the offer, stray keys (a clicker's Enter, a space meant for a slide
    // show) accept nothing; Tab reaches "现在升级", where Space accepts, and Escape declines.
    void keysAcceptOnlyOnPurpose()
    {
        QPointer<UpdateTipWindow> tip = new UpdateTipWindow(QStringLiteral("6.0"), QStringLiteral("修复若干问题"));
        QSignalSpy confirmed(tip.data(), &UpdateTipWindow::confirm);
        tip->show();
        tip->activateWindow();
        // Without an active window focusWidget() can be null, and the key clicks below need a
        // widget to go to.
        QVERIFY(QTest::qWaitForWindowActive(tip, kWindowWaitMs));
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_PageDown})
            QTest::keyClick(QApplication::focusWidget(), key);
        QVERIFY(tip);
        QCOMPARE(confirmed.size(), 0);

        QPushButton *confirm = part<QPushButton>(tip, "btnConfirm");
        // One Tab has to land on the confirm button, so the focus starts elsewhere; that is why
        // the Space and Enter above accept nothing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), confirm);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), part<QPushButton>(tip, "btnCancel"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(tip.isNull());
        QCOMPARE(confirmed.size(), 0);

        tip = new UpdateTipWindow(QStringLiteral("6.0"), QString());
        // The first spy was bound to the deleted window, so the second offer needs its own.
        QSignalSpy confirmedOnPurpose(tip.data(), &UpdateTipWindow::confirm);
        tip->show();
        tip->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tip, kWindowWaitMs));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(confirmedOnPurpose.size(), 1);
    }

    void progressTexts()
    {
        QPointer<UpdaterWindow> window = new UpdaterWindow;
        window->show();
        QCOMPARE(window->windowTitle(), QStringLiteral("软件升级"));
        QProgressBar *bar = part<QProgressBar>(window, "progressBar");
        QCOMPARE(bar->value(), 0);
        window->setDownloadVersion(QStringLiteral("6.0"));
        QCOMPARE(part<QLabel>(window, "label")->text(), QStringLiteral("正在下载升级文件，版本号：6.0"));
        window->setProgress(70);
        QCOMPARE(bar->value(), 70);
        window->setDownloadFailed();
        QCOMPARE(part<QLabel>(window, "label")->text(), QStringLiteral("下载升级文件失败"));
        window->close();
        QTRY_VERIFY(window.isNull());
    }

    void ownersWay_data()
    {
        QTest::addColumn<bool>("rightDigest");
        QTest::newRow("download installs") << true;
        QTest::newRow("digest does not match") << false;
    }
    void ownersWay()
    {
        QFETCH(bool, rightDigest);
        UpdateFixture f;
        f.installStubInstaller();
        // The digest keeps its value and only its hex letters change case, as "ab" to "AB"; this
        // row expects that to count as a mismatch. The platform reads the announcement at each
        // request, so changing it before start() is enough.
        if (!rightDigest)
            f.announced.insert(QStringLiteral("md5"), UpdateFixture::md5Of(f.release).toUpper());
        std::unique_ptr<Updater> updater = f.makeUpdater();
        QPointer<UpdateTipWindow> tip;
        // Connected before start() so that the announcement cannot be missed; the test keeps the
        // offered window to click in it later.
        QObject::connect(updater.get(), &Updater::new_version, updater.get(),
                         [&](const QString &version, const QString &desc) {
                             tip = UpdatePrompt::offer(updater.get(), version, desc, true, *Settings::instance());
                         });
        updater->start();
        QTRY_VERIFY_WITH_TIMEOUT(!tip.isNull(), 10000);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Centres are whole pixels: in an area 1920 wide starting at 0 the centre is 959, while a
        // window 401 wide has 959 or 960 depending on whether its left edge is at 759 or 760.
        QVERIFY(qAbs(tip->geometry().center().x() - area.center().x()) <= 1);
        QCOMPARE(part<QLabel>(tip, "label")->text(), QStringLiteral("发现新版本6.0，是否升级？"));

        QTest::mouseClick(part<QPushButton>(tip, "btnConfirm"), Qt::LeftButton);
        QTRY_VERIFY(tip.isNull());
        // Looked up once, without retrying: the progress window must exist by the time the
        // question has gone.
        QPointer<UpdaterWindow> window = openProgressWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QLabel *label = part<QLabel>(window, "label");
        QProgressBar *bar = part<QProgressBar>(window, "progressBar");
        if (rightDigest) {
            // The recorded quit marks the end of the hand-over, so the bar and the label can then
            // be read without waiting.
            QTRY_COMPARE_WITH_TIMEOUT(f.handOver->quits, 1, 10000);
            QCOMPARE(bar->value(), 100);
            QCOMPARE(label->text(), QStringLiteral("正在下载升级文件，版本号：6.0"));
        } else {
            // The failure text comes first because the quit count is zero before the download ends
            // as well and would prove nothing.
            QTRY_COMPARE_WITH_TIMEOUT(label->text(), QStringLiteral("下载升级文件失败"), 10000);
            QCOMPARE(f.handOver->quits, 0);
        }
        // Closed and awaited so that the next data row cannot find this window instead of its own.
        window->close();
        QTRY_VERIFY(window.isNull());
    }
};

QTEST_MAIN(TestUpdateWindows)
#include "tst_updatewindows.moc"
