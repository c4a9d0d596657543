// Needs a real X server (run under xvfb-run): the roster's seat-chart view as the window system
// shows it, with photos and lesson points, ticked, and empty; kept as build artefacts.
#include "roster/teamselector.h"
#include "rostercloud.h"
#include "screenshots.h"
#include "seatchartfixture.h"
#include "teamfixture.h"

#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace SeatChartFixture;

class TestTeamSelectorX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<RosterCloud> mCloud;

    QImage shoot(QWidget *window, const QString &what)
    {
        return Screenshots::shootFromOrigin(window, QStringLiteral("teamselector_") + what);
    }

    // A photo for the student: a coloured card with a head and shoulders.
    static bool writePhoto(int sid)
    {
        const QString path = StudentData::instance()->imagePathBySid(sid);
        if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).path()))
            return false;
        QImage photo(90, 120, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv((sid * 37) % 360, 60, 235));
        QPainter p(&photo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 90, 110));
        p.drawEllipse(QRect(27, 22, 36, 40));
        p.drawRoundedRect(QRect(12, 70, 66, 60), 24, 24);
        p.end();
        return photo.save(path, "PNG");
    }

    // Six teams as the seat map stores them: five in the first row, the sixth below.
    static QList<SeatGroup *> sixTeams()
    {
        QList<SeatGroup *> list;
        for (int t = 1; t <= 6; ++t) {
            QList<int> sids;
            for (int seat = 1; seat <= 6; ++seat)
                sids.append(seat == 4 && t % 2 == 0 ? 0 : t * 1000 + seat);
            const int col = (t - 1) % 5;
            const int row = (t - 1) / 5;
            list.append(block(t, QStringLiteral("第%1组").arg(t), col * 311, row * 256, sids, t * 1000 + 1));
        }
        return list;
    }

    struct Frame
    {
        QWidget window;
        TeamSelector *selector = nullptr;
        Frame()
        {
            window.setStyleSheet(QStringLiteral("background-color: white;"));
            // The roster window's list area, on a small screen no more than the screen.
            const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
            window.setGeometry(0, 0, std::min(scaledInt(1600), screen.width()),
                               std::min(scaledInt(820), screen.height()));
            selector = new TeamSelector(FeatureServices::ofProgram(), &window);
            selector->setGeometry(window.rect());
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mCloud = std::make_unique<RosterCloud>();
        // Sizes follow the screen the test runs on, as in the program.
        initScaleRates();
        QVERIFY(mCloud->login(false));
        loadRoster(*StudentData::instance());
        // Every other student has a photo; the others show the default picture.
        for (int t = 1; t <= 6; ++t) {
            for (int seat = 1; seat <= 6; seat += 2)
                QVERIFY(writePhoto(t * 1000 + seat));
        }
        QCOMPARE(TeamFixture::loadPoints(mCloud->platform(), R"({"code":0,"msg":"","datas":[
            {"groupId":101,"day":"2026-12-14","lesson":3,"teams":[{"id":1,"name":"第1组","bonusPoint":12},
             {"id":2,"name":"第2组","bonusPoint":5},{"id":3,"name":"第3组","bonusPoint":-3},
             {"id":4,"name":"第4组","bonusPoint":28},{"id":5,"name":"第5组","bonusPoint":9}]}]})"),
                 0);
    }

    void chartWithPhotosAndPoints()
    {
        Chart chart(sixTeams());
        Frame frame;
        frame.selector->setTeamSeatList(chart.groups);
        QVERIFY(Screenshots::showSettled(&frame.window));
        const QImage shot = shoot(&frame.window, QStringLiteral("chart"));
        QVERIFY(!shot.isNull());

        frame.selector->setMultiSelectMode(true);
        frame.selector->selectAll(true);
        frame.selector->selectAll(false);
        const QPoint strip = frame.selector->mapFromContent(QPoint(
            frame.selector->groups().at(1)->x + scaledInt(40),
            frame.selector->groups().at(1)->y + frame.selector->groups().at(1)->height - scaledInt(25)));
        QTest::mouseClick(frame.selector, Qt::LeftButton, {}, strip);
        const SeatGroup *g = frame.selector->groups().at(4);
        const SeatDesk *d = g->desks.at(2);
        QTest::mouseClick(
            frame.selector, Qt::LeftButton, {},
            frame.selector->mapFromContent(QPoint(g->x + d->x + d->width / 2, g->y + d->y + d->height / 2)));
        QCOMPARE(frame.selector->selectedSids().size(), 5 + 1);
        QTest::qWait(200);
        QVERIFY(!shoot(&frame.window, QStringLiteral("ticked")).isNull());
    }

    void emptyText()
    {
        Chart none;
        Frame frame;
        frame.selector->setEmptyText(
            QStringLiteral("当前班级还没有设置座位表，请先到“座位表设置”中编辑座位表"));
        frame.selector->setTeamSeatList(none.groups);
        QVERIFY(Screenshots::showSettled(&frame.window));
        QVERIFY(!shoot(&frame.window, QStringLiteral("empty")).isNull());
    }
};

QTEST_MAIN(TestTeamSelectorX11)
#include "tst_teamselector_x11.moc"
