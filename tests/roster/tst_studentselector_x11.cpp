// Needs a real X server (run under xvfb-run): the selector as the window system shows it, kept
// as a build artefact.
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "roster/studentitem.h"
#include "roster/studentselector.h"
#include "testenv.h"
#include "testwaits.h"

#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

class TestStudentSelectorX11 : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mEnv = new TestEnv(0);
        // Sizes follow the screen the test runs on, as in the program.
        initScaleRates();
    }
    void cleanupTestCase() { delete mEnv; }

    // A class of 40 in multiple selection with a few checked, points on every card, the
    // filter column beside the grid.
    void screenshot()
    {
        // Forty different names, Chinese and a few Latin ones, boys and girls.
        const QStringList family = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                    "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
        const QStringList given = {"子涵", "雨桐", "浩然", "欣怡", "梓轩", "诗琪", "宇航", "若曦"};
        QList<Student> students;
        for (int i = 0; i < 40; ++i) {
            Student s;
            s.sid = 8001 + i;
            s.sex = i % 3 == 0 ? 0 : 1;
            s.empName = i % 11 == 7 ? QStringLiteral("Lily %1").arg(i) : family.at(i % 20) + given.at(i % 8);
            students << s;
        }
        StudentData::instance()->setStudents(students);
        StudentData::instance()->hasMac = true;

        QWidget window;
        window.setStyleSheet(QStringLiteral("background-color: white;"));
        window.setGeometry(0, 0, scaledInt(1360), scaledInt(680));
        auto *selector = new StudentSelector(FeatureServices::ofProgram(), {}, true, &window);
        selector->setGeometry(window.rect());
        selector->setMultiSelectMode(true);
        const QList<StudentItem *> cards = selector->items();
        for (int i = 0; i < cards.size(); ++i)
            cards.at(i)->setBonusPoints(i % 13, i % 9 == 4 ? -3 : i * 7);
        for (int p : {0, 5, 14, 22})
            selector->onStudentMapped(p);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kWindowWaitMs));
        QTest::qWait(300);

        const QString dir = TestEnv::binaryDir() + QStringLiteral("/artifacts");
        QVERIFY(QDir().mkpath(dir));
        QScreen *screen = QGuiApplication::primaryScreen();
        const QString name = QStringLiteral("/studentselector_%1.png").arg(screen->geometry().width());
        const QImage shot = screen->grabWindow(0, 0, 0, window.width(), window.height()).toImage();
        QVERIFY(shot.save(dir + name));
        qInfo().noquote() << "screenshot:" << dir + name;

        // The male filter's blue ring is on screen, in the filter column.
        QPushButton *male = selector->findChild<QPushButton *>(QStringLiteral("btnMale"));
        const QPoint ring = male->mapTo(&window, QPoint(male->width() / 2, 0));
        bool blue = false;
        for (int dy = 0; dy < 4 && !blue; ++dy)
            blue = shot.pixelColor(ring + QPoint(0, dy)) == QColor(0x23, 0x78, 0xE2);
        QVERIFY(blue);
        QVERIFY(ring.x() > window.width() - scaledInt(90));
        QCOMPARE(selector->visiblePositions().size(), 40);
    }
};

QTEST_MAIN(TestStudentSelectorX11)
#include "tst_studentselector_x11.moc"
