// The status strip against the fake platform and a fake station reached through a scripted
// Bluetooth stack: what it shows for a login and a class, the teacher's picture, the taps that
// log out, log in, choose the class and connect the station, and the station icon's blinking.
#include "shell/pcclass.h"
#include "logintest.h"

#include "cloud/downloadapi.h"
#include "cloud/platmgr.h"

#include "fakestation.h"
#include "foundation/clock.h"
#include "foundation/ilabel.h"
#include "foundation/scale.h"
#include "foundation/scaledimage.h"
#include "foundation/studentdata.h"
#include "mouseinput.h"
#include "platform/bluetoothstack.h"
#include "scriptedbluetoothstack.h"
#include "shell/listbutton.h"
#include "shell/loginwindow.h"
#include "shell/tclassselectwindow.h"
#include "shell/tstatuswindow.h"
#include "station/r2208comunicator.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QSemaphore>
#include <QSettings>
#include <QtTest>

#include <memory>

namespace {

// Serves both as the scripted stack's key for the fake station's port and as the address written
// to the configuration. The two must agree, or a connect attempt would ask the stack for a station
// it was never given.
const char kStationAddr[] = "00:11:22:33:44:55";

// A stack whose service lookups can be held, so that a connect attempt stays at "connecting".
class GatedStack : public ScriptedBluetoothStack
{
public:
    void hold() { mHeld = true; }
    // The exchange lets only the first call after a hold add permits. cleanup calls this after
    // every test, held or not, and without that check each call would leave 100 more permits,
    // enough to let a later held lookup straight through.
    void release()
    {
        if (mHeld.exchange(false))
            mGate.release(100);
    }
    bool lookupChannels(const QString &address, const QUuid &serviceClass, QList<int> *channels,
                        QString *error) override
    {
        // The wait is bounded at 30 seconds, so a lookup that nobody releases goes on in the end
        // instead of hanging the run.
        if (mHeld)
            mGate.tryAcquire(1, 30000);
        return ScriptedBluetoothStack::lookupChannels(address, serviceClass, channels, error);
    }

private:
    // Atomic, so that hold and release may be called while a lookup reads the flag on another
    // thread.
    std::atomic_bool mHeld{false};
    QSemaphore mGate;
};

// One opaque colour all over, in a lossless format: the middle pixel keeps its exact value through
// scaling and the round cut, so centreOf can be compared for equality.
QByteArray pngOf(const QColor &color)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The colour in the middle of a label's picture.
QColor centreOf(const QLabel *label)
{
    // A label without a picture gives an invalid colour, which equals none of the served colours,
    // so a polling check simply keeps waiting.
    const QImage image = label->pixmap(Qt::ReturnByValue).toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

void tap(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 2, w->height() / 2));
}

} // namespace

// Each test drives a fresh strip, built in init, against three things that live for the whole run:
// the fake platform in mTest, the scripted Bluetooth stack and the fake station. The station
// communicator is a singleton too, so its connection state would leak from one test into the next.
// cleanup therefore brings it back to 0 before it lets the strip go. Tests reach the strip's parts
// by object name and read the order of its reactions from mEvents.
class TestStatusWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<LoginTest> mTest;
    // Shared with BluetoothStack, which gets the same object in initTestCase. The tests keep this
    // handle to hold lookups, change the radios and count sockets while the communicator uses it.
    std::shared_ptr<GatedStack> mStack;
    std::unique_ptr<FakeStation> mStation;
    // No test deletes the strip itself. cleanup waits for this pointer to turn null after the
    // reset, so a strip that outlives its test fails there.
    QPointer<TStatusWindow> mStrip;
    // Collects "active" from the strip and, where a test connects it, "box" from the message box
    // watcher, so one comparison proves both what happened and in which order.
    QStringList mEvents;

    // Finds a child by object name and type together and gives null if either differs. Parts that
    // are no ILabel need their type spelled out, as in part<QWidget>("classContainer").
    template <class T = ILabel> T *part(const char *name) const
    {
        return mStrip->findChild<T *>(QLatin1String(name));
    }
    QString url(const QString &name) const
    {
        return mTest->platform.url(FakePlatform::Platform, QStringLiteral("/upload/head/") + name);
    }
    // The address from url(name) leads to the route set here, because both build on the same
    // /upload/head/ path. A delay applies to that one path, so one picture can be made late while
    // others are not.
    void servePicture(const QString &name, const QColor &color, int delayMs = 0)
    {
        const QByteArray png = pngOf(color);
        // The bytes are captured by value, since the platform calls the handler long after this
        // method has returned.
        mTest->platform.route(FakePlatform::Platform, QStringLiteral("/upload/head/") + name,
                              [png](const FakePlatform::Request &) {
                                  FakePlatform::Reply r;
                                  r.body = png;
                                  r.contentType = "image/png";
                                  return r;
                              });
        if (delayMs > 0)
            mTest->platform.setDelay(FakePlatform::Platform, QStringLiteral("/upload/head/") + name, delayMs);
    }
    void login(const QString &user = QString::fromLatin1(FakePlatform::kTeacher))
    {
        // The spy must exist before the login starts, or an early answer would be missed. The
        // first argument of the result is the code, and 0 means success.
        QSignalSpy done(PlatMgr::instance(), &PlatMgr::login_result);
        PlatMgr::instance()->login(user, QString::fromLatin1(FakePlatform::kPassword));
        QVERIFY(done.wait(20000));
        QCOMPARE(done.first().at(0).toInt(), 0);
    }
    void setStationAddress(const QString &addr)
    {
        // The settings object is a local on purpose: its destructor writes the file, so the
        // address is on disk when this method returns.
        QSettings conf(mTest->env.dataFile(QStringLiteral("r2208.conf")), QSettings::IniFormat);
        conf.setValue(QStringLiteral("device/addr"), addr);
    }
    R2208Comunicator *station() const { return R2208Comunicator::instance(); }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        // Set once for the whole run. The pixel values compared below, such as the 50 by 50
        // picture, hold at these rates.
        setScaleRates(96, 1920);
        mTest = std::make_unique<LoginTest>();
        // Taps are judged by a clock that does not move: a loaded machine cannot make one slow.
        Clock::setSource([] { return qint64(1000); });
        mStation = std::make_unique<FakeStation>();
        // The station must listen before it is added to the stack, because its port is read at
        // that moment.
        QVERIFY(mStation->listen());
        mStack = std::make_shared<GatedStack>();
        mStack->addStation(QString::fromLatin1(kStationAddr), mStation->port());
        BluetoothStack::setSystem(mStack);
        // Later tests count Bluetooth sockets, which would say nothing if the communicator used
        // another kind of connection, so this is settled first.
        QVERIFY(station()->isBluetooth());
    }
    void cleanupTestCase()
    {
        station()->disconnectDevice();
        // A lookup still held would keep its attempt from ending. It is let go before the wait for
        // state 0, and only then are the station and the platform destroyed.
        mStack->release();
        QTRY_COMPARE(station()->connectState(), 0);
        mStation.reset();
        mTest.reset();
    }
    void init()
    {
        mTest->reset();
        // Gives back the radio that some rows of stationTapRefused take away; the stack is shared,
        // so the empty list would otherwise last.
        mStack->setRadios({0});
        setStationAddress(QString::fromLatin1(kStationAddr));
        StudentData::instance()->setStudents({});
        mStrip = new TStatusWindow(FeatureServices::ofProgram());
        mStrip->move(100, 100);
        mStrip->show();
        // The list is emptied and the signal connected only after the strip is shown, so a test
        // sees just the events it causes itself.
        mEvents.clear();
        connect(mStrip, &TStatusWindow::user_active, this, [this] { mEvents << QStringLiteral("active"); });
    }
    void cleanup()
    {
        // Comes first for the test that leaves a lookup held: the attempt has to get past the gate
        // before the state can settle at 0.
        mStack->release();
        station()->disconnectDevice();
        QTRY_COMPARE(station()->connectState(), 0);
        mTest->reset();
        QTRY_VERIFY(!mStrip);
        Clock::setSource([] { return qint64(1000); });
    }

    // The class text and the class row are judged apart. For "nobody, a class" the row is hidden,
    // yet its label already carries the configured class; only a teacher without a class sees the
    // request to choose one.
    void loginStatus_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("configuredClass");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<bool>("classRow");
        QTest::addColumn<QString>("shownClass");

        QTest::newRow("nobody, no class") << ""
                                          << ""
                                          << "未登录" << false << "";
        QTest::newRow("nobody, a class") << ""
                                         << "三年级一班"
                                         << "未登录" << false << "三年级一班";
        QTest::newRow("teacher without class") << "王丽"
                                               << ""
                                               << "王丽" << true << "请选择班级";
        QTest::newRow("teacher with class") << "王丽"
                                            << "三年级一班"
                                            << "王丽" << true << "三年级一班";
    }
    void loginStatus()
    {
        QFETCH(QString, name);
        QFETCH(QString, configuredClass);
        QFETCH(QString, shownName);
        QFETCH(bool, classRow);
        QFETCH(QString, shownClass);

        // The class reaches the strip through the settings, not through setLoginStatus, so it has
        // to be stored before the calls below. An empty class is stored with an empty id as well.
        PcClass(*Settings::instance()).set(configuredClass, configuredClass.isEmpty() ? QString() : "101", PcClass::AtThePc);
        // From the opposite state, so that each row shows a change.
        mStrip->setLoginStatus(name.isEmpty() ? QStringLiteral("某人") : QString(), QString());
        mStrip->setLoginStatus(name, QString());
        QCOMPARE(part("name")->text(), shownName);
        QCOMPARE(part<QWidget>("classContainer")->isVisible(), classRow);
        QCOMPARE(part("className")->text(), shownClass);
        // The default picture, cut round: its corner is see-through.
        const QImage avatar = part("avatar")->pixmap(Qt::ReturnByValue).toImage();
        QCOMPARE(avatar.size(), QSize(50, 50));
        // In a 50 by 50 picture the corner lies about 35 pixels from the middle, beyond the
        // circle's radius of 25, so it must be fully transparent while (25, 25) is not.
        QCOMPARE(avatar.pixelColor(0, 0).alpha(), 0);
        QVERIFY(avatar.pixelColor(25, 25).alpha() > 0);
    }

    void pictureStoredByAddress()
    {
        // An address whose text would climb out of the data directory, were it used as a name.
        servePicture(QStringLiteral("t1.png"), Qt::red);
        // The query does not change which route answers, but it belongs to the hashed text. The
        // file name becomes "head_" and 32 hex digits, in which no slash or dot from the address
        // can survive.
        const QString address = url(QStringLiteral("t1.png")) + QStringLiteral("?x=/../../evil");
        const QString expected =
            mTest->env.dataDir() + QStringLiteral("/head_") +
            QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Md5).toHex());
        QCOMPARE(TStatusWindow::avatarPathFor(address), expected);

        mStrip->setLoginStatus(QStringLiteral("王丽"), address);
        QTRY_COMPARE_WITH_TIMEOUT(centreOf(part("avatar")), QColor(Qt::red), 10000);
        // The picture on the strip alone would not show where it was stored; this ties the
        // download to the path that avatarPathFor names.
        QVERIFY(QFile::exists(expected));
        // The round cut stays.
        QCOMPARE(part("avatar")->pixmap(Qt::ReturnByValue).toImage().pixelColor(0, 0).alpha(), 0);
    }

    void olderPictureIgnored()
    {
        // The first teacher's picture comes late: the second teacher's must stay.
        servePicture(QStringLiteral("old.png"), Qt::red, 800);
        servePicture(QStringLiteral("new.png"), Qt::green);
        QSignalSpy finished(PlatMgr::instance()->downloads(),
                            qOverload<QString, int>(&DownloadApi::file_download_finished));
        mStrip->setLoginStatus(QStringLiteral("王丽"), url(QStringLiteral("old.png")));
        mStrip->setLoginStatus(QStringLiteral("赵强"), url(QStringLiteral("new.png")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 15000);
        // old.png finishes first although it is held back 800 ms and new.png is not: the downloads
        // end in the order they were asked for. The old picture thus arrives while the second
        // teacher is already on the strip, which is the case under test.
        QCOMPARE(finished.at(0).at(0).toString(),
                 TStatusWindow::avatarPathFor(url(QStringLiteral("old.png"))));
        QTRY_COMPARE(centreOf(part("avatar")), QColor(Qt::green));
        // The green picture may show before a read of the old one has ended. Waiting for the reads
        // and then delivering their queued results gives a stale picture its chance to appear
        // before the colour is checked again.
        QVERIFY(ScaledImage::waitForIdle(10000));
        QCoreApplication::processEvents();
        QCOMPARE(centreOf(part("avatar")), QColor(Qt::green));
        QCOMPARE(part("name")->text(), QStringLiteral("赵强"));

        // Logged out meanwhile: a late picture leaves the default one.
        servePicture(QStringLiteral("late.png"), Qt::blue, 300);
        // Logs the strip out and samples the default picture in one step, as the colour the late
        // picture must not replace.
        const QColor defaultCentre = [this] {
            mStrip->setLoginStatus(QString(), QString());
            return centreOf(part("avatar"));
        }();
        mStrip->setLoginStatus(QStringLiteral("王丽"), url(QStringLiteral("late.png")));
        mStrip->setLoginStatus(QString(), QString());
        // The same spy goes on counting, so the late picture is the third finish after the two
        // above.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 15000);
        QVERIFY(ScaledImage::waitForIdle(10000));
        QCoreApplication::processEvents();
        QCOMPARE(centreOf(part("avatar")), defaultCentre);
    }

    void failedPictureKeepsDefault()
    {
        mStrip->setLoginStatus(QString(), QString());
        const QColor defaultCentre = centreOf(part("avatar"));
        mTest->platform.route(FakePlatform::Platform, QStringLiteral("/upload/head/text.png"),
                              [](const FakePlatform::Request &) {
                                  FakePlatform::Reply r;
                                  r.body = "not a picture";
                                  return r;
                              });
        QSignalSpy finished(PlatMgr::instance()->downloads(),
                            qOverload<QString, int>(&DownloadApi::file_download_finished));
        // Nothing routes missing.png, so the download itself must report an error. text.png below
        // covers the other failure: it downloads with result 0, but its bytes cannot be read as a
        // picture.
        mStrip->setLoginStatus(QStringLiteral("王丽"), url(QStringLiteral("missing.png")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QVERIFY(finished.first().at(1).toInt() != 0);
        mStrip->setLoginStatus(QStringLiteral("王丽"), url(QStringLiteral("text.png")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 15000);
        QCOMPARE(finished.at(1).at(1).toInt(), 0);
        QCOMPARE(centreOf(part("avatar")), defaultCentre);
    }

    // An invalid colour in the last column stands for the default picture; agentLogin checks for
    // it with isValid.
    void agentLogin_data()
    {
        QTest::addColumn<bool>("agent");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<QColor>("shown");
        QTest::newRow("agent without portrait: the student's photo") << true << false << QColor(Qt::blue);
        QTest::newRow("teacher without portrait: the default") << false << false << QColor();
        QTest::newRow("agent with portrait: the portrait") << true << true << QColor(Qt::red);
    }
    void agentLogin()
    {
        QFETCH(bool, agent);
        QFETCH(bool, portrait);
        QFETCH(QColor, shown);

        servePicture(QStringLiteral("portrait.png"), Qt::red);
        servePicture(QStringLiteral("student.png"), Qt::blue);
        QJsonObject teacher = FakePlatform::fixtureObject(QStringLiteral("teacher_wangli.json"));
        if (portrait)
            teacher.insert(QStringLiteral("portraitUrl"), url(QStringLiteral("portrait.png")));
        mTest->platform.addAccount(QStringLiteral("agent_t"), QString::fromLatin1(FakePlatform::kPassword),
                                   teacher);
        // The first student carries the red portrait as a decoy. If the strip took the first of
        // the list instead of the one whose sid matches the agent account 101002, the first row
        // would show red where blue is expected.
        Student other;
        other.sid = 101001;
        other.empName = QStringLiteral("甲");
        other.imgUrl = url(QStringLiteral("portrait.png"));
        Student typed;
        typed.sid = 101002;
        typed.empName = QStringLiteral("乙");
        typed.imgUrl = url(QStringLiteral("student.png"));
        StudentData::instance()->setStudents({other, typed});
        PlatMgr::instance()->setAgentAccount(QStringLiteral("101002"));
        login(QStringLiteral("agent_t"));
        // Empties the strip after the login, so that the name and picture checked below can only
        // come from set_agent_login.
        mStrip->setLoginStatus(QString(), QString());
        const QColor defaultCentre = centreOf(part("avatar"));

        QSignalSpy finished(PlatMgr::instance()->downloads(),
                            qOverload<QString, int>(&DownloadApi::file_download_finished));
        PlatMgr::instance()->set_agent_login(agent);
        QCOMPARE(part("name")->text(), QStringLiteral("王丽"));
        if (!shown.isValid()) {
            QCOMPARE(finished.count(), 0);
            QCOMPARE(centreOf(part("avatar")), defaultCentre);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(centreOf(part("avatar")), shown, 10000);
    }

    void logoutAsks()
    {
        login();
        MessageBoxWatcher boxes;
        connect(&boxes, &MessageBoxWatcher::boxShown, this, [this] { mEvents << QStringLiteral("box"); });
        // The answer has to be lined up before the tap: when tap returns, the box has already been
        // shown and answered, which is why the checks after it do not wait.
        boxes.answerNext(QMessageBox::No);
        tap(part("name"));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("提示"));
        QCOMPARE(boxes.last().message, QStringLiteral("确定退出登录？"));
        QCOMPARE(boxes.last().buttons, QMessageBox::Yes | QMessageBox::No);
        // The strip reports that it is in use before the question opens, not after it is answered.
        QCOMPARE(mEvents, (QStringList{"active", "box"}));
        QVERIFY(PlatMgr::instance()->loggedIn());

        // Created after the refused question, so it counts only the logout that follows the yes.
        // That logout takes effect locally at once, while the request to the platform is awaited
        // further down.
        QSignalSpy loggedOut(PlatMgr::instance(), &PlatMgr::logout_platform);
        boxes.answerNext(QMessageBox::Yes);
        tap(part("avatar"));
        QCOMPARE(boxes.count(), 2);
        QVERIFY(!PlatMgr::instance()->loggedIn());
        QCOMPARE(loggedOut.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(
            mTest->platform.count(FakePlatform::Platform, QStringLiteral("/logout.htm")), 1, 10000);
    }

    void loggedOutTapOpensLogin()
    {
        QSignalSpy relayed(mStrip.data(), &TStatusWindow::logged_in);
        tap(part("name"));
        QCOMPARE(mEvents, QStringList{"active"});
        LoginWindow *window = nullptr;
        // The strip gives no access to the window it opens, so it is looked up among the top-level
        // widgets. Hidden ones are skipped, as they may remain from earlier.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *l = qobject_cast<LoginWindow *>(w); l && l->isVisible())
                window = l;
        }
        QVERIFY(window);
        // Emitted by hand in place of a real login: what counts here is that the strip passes the
        // signal on as its own, once.
        Q_EMIT window->logged_in();
        QCOMPARE(relayed.count(), 1);
    }

    void classChoicePlacement_data()
    {
        QTest::addColumn<int>("roomBelow");
        QTest::addColumn<bool>("raised");
        QTest::newRow("room below") << 400 << false;
        QTest::newRow("near the bottom") << 60 << true;
    }
    void classChoicePlacement()
    {
        QFETCH(int, roomBelow);
        QFETCH(bool, raised);
        login();
        const int screenBottom = Settings::instance()->usableScreenHeight();
        // Puts the strip's lower edge exactly roomBelow pixels above the usable bottom: with 60,
        // the top is at bottom - height - 60.
        mStrip->move(100, screenBottom - mStrip->height() - roomBelow);
        // The class row shows only while a teacher's name is set, and a hidden label could not be
        // tapped.
        mStrip->setLoginStatus(QStringLiteral("王丽"), QString());
        ILabel *label = part("className");
        tap(label);
        QCOMPARE(mEvents, QStringList{"active"});
        TClassSelectWindow *choice = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *c = qobject_cast<TClassSelectWindow *>(w); c && c->isVisible())
                choice = c;
        }
        QVERIFY(choice);
        const QPoint corner = label->mapToGlobal(QPoint(0, label->height()));
        QCOMPARE(choice->x(), corner.x());
        QCOMPARE(choice->y(), raised ? screenBottom - roomBelow : corner.y());
        // Keeps the rows honest: only in the raised row may a list hung from the label's lower
        // edge cross the bottom of the screen. A change in the list's height that breaks this
        // calls for new roomBelow values.
        QCOMPARE(raised, corner.y() + choice->height() > screenBottom);

        // The choice names the class on the strip; the strip sliding away closes the list.
        Q_EMIT choice->current_select(QStringLiteral("三年级二班"));
        QCOMPARE(label->text(), QStringLiteral("三年级二班"));
        QPointer<TClassSelectWindow> guard(choice);
        mStrip->onHide();
        // The list may be hidden or already deleted by now, and either counts as closed; the
        // guarded pointer makes the second case readable.
        QTRY_VERIFY(!guard || !guard->isVisible());
        QTRY_VERIFY(!mStrip->isVisible());
    }

    void pleaseSelectClassOpensChoice()
    {
        login();
        // The same list opens without a tap on the label, and the strip still reports itself in
        // use.
        mStrip->onPleaseSelectClass();
        QCOMPARE(mEvents, QStringList{"active"});
        bool open = false;
        for (QWidget *w : QApplication::topLevelWidgets())
            open = open || (qobject_cast<TClassSelectWindow *>(w) && w->isVisible());
        QVERIFY(open);
    }

    void buttons()
    {
        QSignalSpy collapse(mStrip.data(), &TStatusWindow::hide);
        QSignalSpy settings(mStrip.data(), &TStatusWindow::show_setting);
        MouseInput::press(part<ListButton>("collapse"), QPoint(20, 20));
        MouseInput::release(part<ListButton>("collapse"), QPoint(20, 20));
        QCOMPARE(collapse.count(), 1);
        // The strip's hide signal is only a request to whoever owns the place on the screen. The
        // button must not hide the strip by itself.
        QVERIFY(mStrip->isVisible());
        tap(part("settings"));
        QCOMPARE(settings.count(), 1);
        QCOMPARE(collapse.count(), 1);
    }

    // Only state 2 has the connected picture. A failed attempt looks like no connection, and
    // connecting differs from both by its blinking alone.
    void stationIcon_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("picture");
        QTest::newRow("disconnected") << 0 << ":/timages/bluetooth_disconnected.png";
        QTest::newRow("connecting") << 1 << ":/timages/bluetooth_disconnected.png";
        QTest::newRow("connected") << 2 << ":/timages/bluetooth_connected.png";
        QTest::newRow("failed") << 3 << ":/timages/bluetooth_disconnected.png";
    }
    void stationIcon()
    {
        QFETCH(int, state);
        QFETCH(QString, picture);
        ILabel *icon = part("station");
        auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(icon->graphicsEffect());
        QVERIFY(opacity);
        // Takes the first timer found under the strip without asking for a name, so a second timer
        // added there could be picked up instead of the blinking one.
        auto *blink = mStrip->findChild<QTimer *>();
        QCOMPARE(blink->interval(), 800);

        // Blinking from an earlier connect attempt, caught at half opacity.
        mStrip->setBluetoothConnectStatus(1);
        // Each tick comes after 800 ms, so five seconds leave room for several. Starting from half
        // opacity matters: from full opacity, a state change that forgot to restore it would go
        // unnoticed.
        QTRY_COMPARE_WITH_TIMEOUT(opacity->opacity(), 0.5, 5000);

        mStrip->setBluetoothConnectStatus(state);
        QCOMPARE(icon->pixmap(Qt::ReturnByValue).toImage(), QPixmap(picture).toImage());
        if (state == 1) {
            // Still blinking: a second connecting report does not restart the rhythm.
            QVERIFY(blink->isActive());
            QTRY_COMPARE_WITH_TIMEOUT(opacity->opacity(), 1.0, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(opacity->opacity(), 0.5, 5000);
            // Ends the blinking of the connecting row, so that the checks below hold for every
            // row: full opacity and a stopped timer.
            mStrip->setBluetoothConnectStatus(2);
        } else {
            QVERIFY(!blink->isActive());
        }
        QCOMPARE(opacity->opacity(), 1.0);
        QVERIFY(!blink->isActive());
    }

    void stationTapRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("radio");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::newRow("no address") << "" << true << "提示"
                                    << "当前未配置数据基站，请先在设置里配置数据基站"
                                    << int(QMessageBox::Information);
        // With both missing, the message about the address wins: it is checked before the radio.
        QTest::newRow("no address, no radio")
            << "" << false << "提示"
            << "当前未配置数据基站，请先在设置里配置数据基站" << int(QMessageBox::Information);
        QTest::newRow("no radio") << kStationAddr << false << "错误"
                                  << "本机无蓝牙设备或蓝牙适配器" << int(QMessageBox::Critical);
    }
    void stationTapRefused()
    {
        QFETCH(QString, address);
        QFETCH(bool, radio);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, icon);
        setStationAddress(address);
        mStack->setRadios(radio ? QList<int>{0} : QList<int>{});
        MessageBoxWatcher boxes;
        connect(&boxes, &MessageBoxWatcher::boxShown, this, [this] { mEvents << QStringLiteral("box"); });
        // The stack counts sockets over the whole run, so only the difference from this value
        // tells whether the tap tried to connect.
        const int sockets = mStack->openedSockets();
        tap(part("station"));
        QCOMPARE(mEvents, (QStringList{"active", "box"}));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, title);
        QCOMPARE(boxes.last().message, text);
        QCOMPARE(int(boxes.last().icon), icon);
        QVERIFY(boxes.last().autoTimeout);
        QCOMPARE(mStack->openedSockets(), sockets);
        QCOMPARE(station()->connectState(), 0);
    }

    // "attempts" says whether the tap itself opens a socket, which separates a tap that does
    // nothing from one that starts again and lands in the same state.
    void stationTap_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("attempts");
        QTest::addColumn<int>("after");
        QTest::newRow("disconnected: connects") << 0 << true << 2;
        QTest::newRow("connecting: nothing") << 1 << false << 1;
        QTest::newRow("connected: disconnects") << 2 << false << 0;
        QTest::newRow("failed: connects") << 3 << true << 2;
    }
    void stationTap()
    {
        QFETCH(int, before);
        QFETCH(bool, attempts);
        QFETCH(int, after);
        const QString addr = QString::fromLatin1(kStationAddr);
        // With the lookup held, the attempt stays in state 1 long enough to be tapped; otherwise
        // it would soon become connected.
        if (before == 1)
            mStack->hold();
        if (before == 3) {
            // The station is out of reach for the first attempt.
            mStation->stopListening();
        }
        if (before != 0) {
            QVERIFY(station()->connectDevice(addr));
            QTRY_COMPARE_WITH_TIMEOUT(station()->connectState(), before, 10000);
        }
        if (before == 3) {
            // Listening again may give the station another port, so the address is registered anew
            // before the tap tries it.
            QVERIFY(mStation->listen());
            mStack->addStation(addr, mStation->port());
        }

        MessageBoxWatcher boxes;
        // Read after the preparation above, whose own connect attempt would otherwise be counted
        // as the tap's.
        const int sockets = mStack->openedSockets();
        tap(part("station"));
        QCOMPARE(mEvents, QStringList{"active"});
        QCOMPARE(boxes.count(), 0);
        // An attempt opens its socket at once, before any answer of the station.
        QCOMPARE(mStack->openedSockets(), sockets + (attempts ? 1 : 0));
        // In the connecting row this holds from the start, since before and after are both 1;
        // there the unchanged socket count is the real proof.
        QTRY_COMPARE_WITH_TIMEOUT(station()->connectState(), after, 10000);
        if (after == 2)
            QTRY_VERIFY_WITH_TIMEOUT(mStation->isConnected(), 10000);
        // The state is the host's own view. The station must see the link go as well, or the tap
        // would have changed only the display.
        if (before == 2)
            QTRY_VERIFY_WITH_TIMEOUT(!mStation->isConnected(), 10000);
    }
};

QTEST_MAIN(TestStatusWindow)
#include "tst_statuswindow.moc"
