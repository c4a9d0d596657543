// Needs a real X server; CTest runs it on a bare one and under xfwm4 and openbox, none of them
// compositing. A window with a translucent background shows black wherever it paints nothing, there
// being no compositing manager to blend it with what lies behind: each kind of such window is cut
// to what it paints (its rounded panel, a pointer reaching out of it, a menu's bubble), so its
// corners and the room round it show the desktop, not black. A window see-through all over (the
// screen marking board, a dimmed screen behind the pet rules) shows a picture of the screen.
#include "activities/screenboard.h"
#include "activities/tattencewindow.h"
#include "activities/tgroupcompete.h"
#include "activities/tgroupoperate.h"
#include "activities/toolswindow.h"
#include "activities/toplistwindow.h"
#include "cloud/platmgr.h"
#include "courseware/mycourseware.h"
#include "foundation/compositorshape.h"
#include "foundation/mymenu.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "platform/windowcontrol.h"
#include "quiz/groupresultwindow2.h"
#include "quiz/resultlistwindow.h"
#include "quiz/teststartwindow.h"
#include "quiz/texamfloatwindow.h"
#include "quiz/texaminationpaperlist.h"
#include "quiz/texamquestionanalysiswindow.h"
#include "quiz/texamstartwindow.h"
#include "quiz/tteststartwindow.h"
#include "rewards/petruleview.h"
#include "screenshots.h"
#include "shell/featureservices.h"
#include "shell/tclassselectwindow.h"
#include "testenv.h"
#include "testwaits.h"

#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QX11Info>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <functional>
#include <memory>

namespace {

using Factory = std::function<QWidget *()>;

// As the tests' desktop is painted.
const QColor kDesktop(70, 110, 160);

QColor screenColour(const QPoint &at)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
}

// Whether the screen shows the desktop only, every 8th pixel looked at.
bool onlyDesktop()
{
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    for (int y = 0; y < screen.height(); y += 8) {
        for (int x = 0; x < screen.width(); x += 8) {
            if (screen.pixelColor(x, y) != kDesktop)
                return false;
        }
    }
    return true;
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
}

// The window's shape as the X server holds it (the whole window where it is not cut).
QRegion serverShape(const QWidget *window)
{
    int count = 0;
    int ordering = 0;
    XRectangle *rects = XShapeGetRectangles(QX11Info::display(), Window(window->internalWinId()),
                                            ShapeBounding, &count, &ordering);
    QRegion shape;
    for (int i = 0; i < count; ++i)
        shape += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    if (rects)
        XFree(rects);
    return shape;
}

} // namespace

Q_DECLARE_METATYPE(Factory)

class TestSeeThroughX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<StudentData> mRoster;
    QPointer<QWidget> mDesktop;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mEnv = std::make_unique<TestEnv>();
        mRoster = std::make_unique<StudentData>();
        if (WindowControl::compositorRunning())
            QSKIP("a compositing manager draws the see-through parts");
        // A plain window rather than one kept at the bottom: the windows under test come up over it.
        // It never takes the focus: openbox keeps a focused frameless window that fills the screen
        // in its full-screen layer, over every window kept on top.
        mDesktop = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        mDesktop->setAttribute(Qt::WA_ShowWithoutActivating);
        mDesktop->setStyleSheet(QStringLiteral("background-color: %1;").arg(kDesktop.name()));
        mDesktop->setGeometry(QGuiApplication::primaryScreen()->geometry());
        mDesktop->show();
        QVERIFY(QTest::qWaitForWindowExposed(mDesktop, kWindowWaitMs));
        QTRY_COMPARE(screenColour(QPoint(20, 20)), kDesktop);
    }
    void cleanupTestCase() { delete mDesktop; }

    void windowsCutToWhatTheyPaint_data()
    {
        QTest::addColumn<Factory>("open");
        // A child reaching out of the rounded panel that stays in the window's shape.
        QTest::addColumn<QString>("keeps");

        auto services = [] { return FeatureServices::ofProgram(); };
        QTest::newRow("quick question start") << Factory([] { return new TTestStartWindow; }) << QString();
        QTest::newRow("class test start") << Factory([] { return new TExamStartWindow; }) << QString();
        QTest::newRow("question start") << Factory([] { return new TestStartWindow; }) << QString();
        QTest::newRow("question analysis") << Factory([] {
            return new TExamQuestionAnalysisWindow(QStringLiteral("<p>选 B：两数之和为 7。</p>"));
        }) << QString();
        QTest::newRow("class test float") << Factory([] { return new TExamFloatWindow; }) << QString();
        QTest::newRow("paper list") << Factory([] { return new TExaminationPaperList; })
                                    << QStringLiteral("pointer");
        QTest::newRow("result list") << Factory([this] { return new ResultListWindow(*mRoster, true); })
                                     << QString();
        QTest::newRow("team result") << Factory([] { return new GroupResultWindow2; }) << QString();
        QTest::newRow("tools") << Factory([=] { return new ToolsWindow(services()); }) << QString();
        QTest::newRow("attendance") << Factory([=] { return new TAttenceWindow(services()); }) << QString();
        QTest::newRow("team competition")
            << Factory([=] { return new TGroupCompete(services(), nullptr); }) << QString();
        QTest::newRow("team operation") << Factory([=] {
            return new TGroupOperate(nullptr, *services().platform.badges(), QStringLiteral("第一组"), true,
                                     3);
        }) << QString();
        QTest::newRow("top list") << Factory([=] { return new TopListWindow(services(), 1, scaledInt(500)); })
                                  << QString();
        QTest::newRow("courseware") << Factory([=] { return new MyCourseWare(services()); }) << QString();
        QTest::newRow("class choice")
            << Factory([=] { return new TClassSelectWindow(services(), scaledInt(400)); }) << QString();
        QTest::newRow("menu") << Factory([] {
            auto *menu = new MyMenu;
            menu->setArrowDirection(MyMenu::ArrowUp);
            menu->setArrowPosition(60);
            auto *content = new QLabel(QStringLiteral("表扬  待改进"));
            content->setAlignment(Qt::AlignCenter);
            menu->setContentWidget(content);
            menu->resize(200, 120);
            return menu;
        }) << QString();
    }

    // The window's corner, outside its rounded panel, is not in its shape on the X server; its
    // middle is, and so is what reaches out of the panel on purpose.
    void windowsCutToWhatTheyPaint()
    {
        QFETCH(Factory, open);
        QFETCH(QString, keeps);
        QPointer<QWidget> window = open();
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Gone however the test ends.
        const auto gone = qScopeGuard([window] { delete window; });
        window->move(100, 100);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
        QVERIFY(window->testAttribute(Qt::WA_TranslucentBackground));
        const QPoint middle = window->rect().center();
        QTRY_VERIFY2(!serverShape(window).contains(QPoint(0, 0)), "the corner is cut away");
        const QRegion shape = serverShape(window);
        QVERIFY2(!shape.contains(QPoint(0, window->height() - 1)), "the lower corner is cut away");
        QVERIFY2(shape.contains(middle), "the middle is kept");
        if (!keeps.isEmpty()) {
            auto *part = window->findChild<QWidget *>(keeps);
            QVERIFY(part);
            QVERIFY2(shape.contains(part->geometry().center()), qPrintable(keeps));
        }
        const QString name =
            QStringLiteral("seethrough-%1")
                .arg(
                    QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
        QVERIFY(
            !Screenshots::shootRect(window->frameGeometry().adjusted(-20, -20, 20, 20), name, 300).isNull());
    }

    // A window that lives all day (the badge notices') makes and drops panels: one that went is let
    // go, and the window is cut to those left.
    void panelsThatGoAreLetGo()
    {
        QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        window.setAttribute(Qt::WA_TranslucentBackground);
        window.setGeometry(100, 100, 400, 300);
        auto *kept = new QWidget(&window);
        kept->setGeometry(10, 10, 100, 60);
        CompositorShape::keepCutToPanel(&window, kept, 5);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kWindowWaitMs));
        for (int i = 0; i < 30; ++i) {
            auto *notice = new QWidget(&window);
            notice->setGeometry(200, 10 + i * 8, 100, 60);
            CompositorShape::keepCutToPanel(&window, notice, 5);
            notice->show();
            delete notice;
        }
        QCOMPARE(CompositorShape::panelsKept(&window), 1);
        QTRY_VERIFY(serverShape(&window).contains(QPoint(60, 40)));
        QVERIFY2(!serverShape(&window).contains(QPoint(250, 40)), "a panel that went is cut away");
    }

    void windowsOverTheWholeScreenShowIt_data()
    {
        QTest::addColumn<Factory>("open");
        // How much the window darkens the screen (the alpha of its black).
        QTest::addColumn<int>("dim");

        QTest::newRow("screen marking") << Factory([] { return new ScreenBoard; }) << 0;
        QTest::newRow("pet rules") << Factory([] { return new PetRuleView(FeatureServices::ofProgram()); })
                                   << 0x80;
    }

    // Where the window paints nothing of its own, the desktop beneath shows (darkened as asked),
    // not black.
    void windowsOverTheWholeScreenShowIt()
    {
        QFETCH(Factory, open);
        QFETCH(int, dim);
        // The windows of the rows before have gone from the screen.
        QTRY_VERIFY(onlyDesktop());
        QPointer<QWidget> window = open();
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Gone however the test ends.
        const auto gone = qScopeGuard([window] { delete window; });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
        const auto darkened = [dim](int c) { return int(c * (255 - dim) / 255.0 + 0.5); };
        const QColor expected(darkened(kDesktop.red()), darkened(kDesktop.green()),
                              darkened(kDesktop.blue()));
        const QPoint corner = window->mapToGlobal(QPoint(20, 20));
        QTRY_VERIFY2(near(screenColour(corner), expected),
                     qPrintable(QStringLiteral("%1 at the corner").arg(screenColour(corner).name())));
        const QString name =
            QStringLiteral("seethrough-%1")
                .arg(
                    QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
        QVERIFY(!Screenshots::shootScreen(name, 300).isNull());
    }
};

QTEST_MAIN(TestSeeThroughX11)
#include "tst_seethrough_x11.moc"
