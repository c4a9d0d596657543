// The two celebrations of the pet page: the full-screen level-up overlay (its queue, its timer,
// the click that moves on, what each entry shows and the sound it asks for) and the finished-pet
// overlay (its queue, the adoption it reports, and every way out reporting closed() once).
#include "foundation/settings.h"
#include "cloud/platmgr.h"
#include "logcapture.h"
#include "mouseinput.h"
#include "petwindowkit.h"
#include "platform/soundmonitor.h"
#include "rewards/autorotateimageview.h"
#include "rewards/petfinishedview.h"
#include "rewards/petlevelupview.h"
#include "screenshots.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <cmath>

using namespace PetWindowKit;

namespace {

const QString kUpgradeSound(QStringLiteral(":/sound/upgrade.wav"));

QColor levelColour(int level)
{
    return QColor(25 * level, 160, 220 - 20 * level);
}

void click(QWidget *widget, QPoint pos = QPoint(-1, -1))
{
    if (pos.x() < 0)
        pos = widget->rect().center();
    MouseInput::press(widget, pos);
    MouseInput::release(widget, pos);
}

QString plainText(const QLabel *label)
{
    return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
}

// The colour in the middle of a label's picture, or "none".
QString pictureColour(const QLabel *label)
{
    const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
    if (pixmap.isNull())
        return QStringLiteral("none");
    return pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() * 3 / 4).name();
}

// Names of 1, 4, 12 and 30 characters, mixed scripts and markup; whether each fits whole on the
// level-up square and in the finished overlay's wider title.
void addNameRows()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("wholeOnSquare");
    QTest::addColumn<bool>("wholeInTitle");
    QTest::newRow("1 character") << QStringLiteral("甲") << true << true;
    QTest::newRow("4 characters") << QStringLiteral("欧阳子涵") << true << true;
    QTest::newRow("12 characters") << QStringLiteral("欧阳王子涵李浩然张三丰丰") << false << true;
    QTest::newRow("30 characters") << QString(30, QChar(0x738B)) << false << false;
    QTest::newRow("Latin and Chinese") << QStringLiteral("Anna王小明Li") << true << true;
    QTest::newRow("long Latin and Chinese")
        << QStringLiteral("Alexander王小明Christopher李浩然欧阳子涵") << false << false;
    QTest::newRow("markup") << QStringLiteral("<b>A&B</b>") << true << true;
}

// The sentence keeps its words around the name, which shows whole or as its beginning and "…".
void checkSentence(const QString &shown, const QString &before, const QString &name, const QString &after,
                   bool whole)
{
    QVERIFY2(shown.startsWith(before), qPrintable(shown));
    QVERIFY2(shown.endsWith(after), qPrintable(shown));
    const QString middle = shown.mid(before.size(), shown.size() - before.size() - after.size());
    if (whole) {
        QCOMPARE(middle, name);
        return;
    }
    QVERIFY2(middle.endsWith(QChar(0x2026)) && middle.size() > 1, qPrintable(middle));
    QVERIFY2(name.startsWith(middle.chopped(1)), qPrintable(middle));
}

// Whether the ink of a one-line label's text lies inside the circle `circle` (its border off).
bool inkInCircle(const QLabel *label, const QWidget *circle, int border)
{
    const QFontMetrics metrics(label->font());
    const QRect box = label->contentsRect();
    const int advance = metrics.horizontalAdvance(label->text());
    const int x = box.left() + (box.width() - advance) / 2;
    int baseline = box.top() + metrics.ascent();
    if (label->alignment() & Qt::AlignBottom)
        baseline = box.bottom() + 1 - metrics.descent();
    else if (label->alignment() & Qt::AlignVCenter)
        baseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
    const QRect ink = metrics.tightBoundingRect(label->text()).translated(x, baseline);
    const QPointF centre = QRectF(circle->rect()).center();
    const qreal radius = circle->width() / 2.0 - border;
    for (const QPoint corner : {ink.topLeft(), ink.topRight(), ink.bottomLeft(), ink.bottomRight()}) {
        const QPointF p = QPointF(label->mapTo(circle, corner)) + QPointF(0.5, 0.5) - centre;
        if (std::hypot(p.x(), p.y()) > radius) {
            qWarning() << label->objectName() << "ink" << ink << "leaves the circle at" << corner;
            return false;
        }
    }
    return true;
}

} // namespace

class TestPetOverlays : public QObject
{
    Q_OBJECT
    std::unique_ptr<Fixture> mFixture;
    std::unique_ptr<QWidget> mPage;
    PetData *mDragon = nullptr;
    // Has pictures of levels 1 to 4 only.
    PetData *mCat = nullptr;

    PetBean bean(int sid, const QString &name, int level, PetData *pet) const
    {
        PetBean b;
        b.sid = sid;
        b.name = name;
        b.level = level;
        b.pet = pet;
        return b;
    }
    template <typename T> static T *part(QWidget *view, const char *name)
    {
        return view->findChild<T *>(QLatin1String(name));
    }
    PetFinishedView *openFinished(const QList<PetBean> &queue)
    {
        auto *view = new PetFinishedView(queue, mPage.get());
        view->setGeometry(0, 0, mPage->width(), mPage->height());
        view->show();
        return view;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mFixture = std::make_unique<Fixture>();
        mFixture->loadCatalogue({{11, QStringLiteral("小火龙"), 1, QStringLiteral("龙")},
                                 {21, QStringLiteral("花花"), 2, QStringLiteral("猫")}});
        mDragon = PetMgr(*PlatMgr::instance()->pets()).petData(11);
        mCat = PetMgr(*PlatMgr::instance()->pets()).petData(21);
        QVERIFY(mDragon && mCat);
        for (int level = 1; level <= 9; ++level)
            drawPicture(PetMgr::petImagePath(mDragon, QString::number(level)), levelColour(level));
        for (int level = 1; level <= 4; ++level)
            drawPicture(PetMgr::petImagePath(mCat, QString::number(level)), levelColour(level));
        mPage = std::make_unique<QWidget>();
        mPage->resize(1400, 900);
        mPage->show();
    }
    void cleanupTestCase()
    {
        mPage.reset();
        mFixture.reset();
    }

    // ---- Level-up overlay ----

    // Without input each entry stays its time and the next follows; the last reports closed()
    // once and the overlay goes. Every entry asks for the sound.
    void levelUpQueueAdvances()
    {
        constexpr int kEntryMs = 300;
        QList<int> shownIndexes;
        QList<qint64> shownAt;
        QElapsedTimer clock;
        QPointer<PetLevelUpView> view;
        QSignalSpy sounds(SoundMonitor::instance(), &SoundMonitor::started);
        // The first entry shows while the overlay is built.
        const QMetaObject::Connection watch =
            connect(SoundMonitor::instance(), &SoundMonitor::started, this, [&] {
                shownIndexes << (view ? view->currentIndex() : 0);
                shownAt << clock.elapsed();
            });
        clock.start();
        view = new PetLevelUpView({bean(1, QStringLiteral("甲"), 2, mDragon),
                                   bean(2, QStringLiteral("乙"), 3, mDragon),
                                   bean(3, QStringLiteral("丙"), 4, mCat)},
                                  nullptr, kEntryMs);
        QSignalSpy closed(view.data(), &PetLevelUpView::closed);
        view->show();
        QCOMPARE(plainText(part<QLabel>(view, "labelDesc")), QStringLiteral("恭喜 甲 的宠物升到新等级！"));
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 10000);
        const qint64 closedAt = clock.elapsed();
        QTRY_VERIFY(view.isNull());
        disconnect(watch);
        QCOMPARE(shownIndexes, (QList<int>{0, 1, 2}));
        QCOMPARE(sounds.count(), 3);
        for (const QList<QVariant> &args : qAsConst(sounds))
            QCOMPARE(args.at(0).toString(), kUpgradeSound);
        // Timers may fire a little early on a coarse clock, never much.
        QVERIFY2(shownAt.at(1) - shownAt.at(0) >= kEntryMs * 9 / 10,
                 qPrintable(QString::number(shownAt.at(1))));
        QVERIFY(shownAt.at(2) - shownAt.at(1) >= kEntryMs * 9 / 10);
        QVERIFY(closedAt - shownAt.at(2) >= kEntryMs * 9 / 10);
        QTest::qWait(kEntryMs * 2);
        QCOMPARE(closed.count(), 1);
    }

    // A click anywhere moves on at once: on the last entry it closes the overlay.
    void levelUpClick_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("where");
        QTest::newRow("one entry, the dark area") << 1 << QStringLiteral("mask");
        QTest::newRow("one entry, the pet") << 1 << QStringLiteral("pet");
        QTest::newRow("two entries, the dark area") << 2 << QStringLiteral("mask");
    }
    void levelUpClick()
    {
        QFETCH(int, entries);
        QFETCH(QString, where);
        QList<PetBean> queue;
        for (int i = 0; i < entries; ++i)
            queue << bean(10 + i, QStringLiteral("学生%1").arg(i), 3 + i, mDragon);
        QPointer<PetLevelUpView> view = new PetLevelUpView(queue, nullptr, 60000);
        QSignalSpy closed(view.data(), &PetLevelUpView::closed);
        view->show();
        QWidget *target = where == QLatin1String("pet") ? part<QWidget>(view, "labelPet")
                                                        : part<QWidget>(view, "levelUpMask");
        click(target, where == QLatin1String("pet") ? target->rect().center() : QPoint(10, 10));
        if (entries == 1) {
            QCOMPARE(closed.count(), 1);
            QTRY_VERIFY(view.isNull());
        } else {
            QCOMPARE(closed.count(), 0);
            QCOMPARE(view->currentIndex(), 1);
            QCOMPARE(part<QLabel>(view, "labelLevel2")->text(), QStringLiteral("4"));
            view->close();
            QTRY_VERIFY(view.isNull());
            QCOMPARE(closed.count(), 0);
        }
    }

    // What one entry shows for its level: the level in the circle, the pet at that level, and the
    // badge row from level 8 on.
    void levelUpEntry_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("badgeRow");
        QTest::newRow("level 2") << 2 << false;
        QTest::newRow("level 7") << 7 << false;
        QTest::newRow("level 8") << 8 << true;
        QTest::newRow("level 9") << 9 << true;
    }
    void levelUpEntry()
    {
        QFETCH(int, level);
        QFETCH(bool, badgeRow);
        QPointer<PetLevelUpView> view = new PetLevelUpView(bean(1, QStringLiteral("王子涵"), level, mDragon));
        view->show();
        QCOMPARE(part<QLabel>(view, "labelLevel1")->text(), QStringLiteral("Lv."));
        QCOMPARE(part<QLabel>(view, "labelLevel2")->text(), QString::number(level));
        // "Lv." and the number inside the circle, clear of its white border.
        QWidget *circle = part<QWidget>(view, "levelCircle");
        QVERIFY(inkInCircle(part<QLabel>(view, "labelLevel1"), circle, 2));
        QVERIFY(inkInCircle(part<QLabel>(view, "labelLevel2"), circle, 2));
        QCOMPARE(part<QWidget>(view, "starContainer")->isVisibleTo(view), badgeRow);
        // Read off the GUI thread: the picture comes a moment later.
        QTRY_COMPARE(pictureColour(part<QLabel>(view, "labelPet")), levelColour(level).name());
        const QPixmap picture = part<QLabel>(view, "labelPet")->pixmap(Qt::ReturnByValue);
        QCOMPARE(qMax(picture.width(), picture.height()), 240);
        // The name in gold between the white words.
        const QString html = part<QLabel>(view, "labelDesc")->text();
        QVERIFY2(html.contains(QStringLiteral("color:#FFD429;\">王子涵</span>")), qPrintable(html));
        QCOMPARE(plainText(part<QLabel>(view, "labelDesc")),
                 QStringLiteral("恭喜 王子涵 的宠物升到新等级！"));
        // The light turns; the overlay covers the usable screen.
        QVERIFY(part<QTimer>(part<QWidget>(view, "rotateImageView"), "rotateTimer")->isActive());
        QCOMPARE(view->geometry(), QRect(0, 0, Settings::instance()->screenWidth(),
                                         Settings::instance()->usableScreenHeight()));
        QVERIFY(view->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        view->close();
        QTRY_VERIFY(view.isNull());
    }

    // A missing picture (a level without one, or a pet the catalogue lost) leaves the block's
    // background alone; the words, the level and the sound still come. A name is shown as
    // written, never read as markup.
    void levelUpWithoutPicture_data()
    {
        QTest::addColumn<bool>("hasPet");
        QTest::newRow("no picture of level 6") << true;
        QTest::newRow("no pet") << false;
    }
    void levelUpWithoutPicture()
    {
        QFETCH(bool, hasPet);
        QSignalSpy sounds(SoundMonitor::instance(), &SoundMonitor::started);
        const QString name = QStringLiteral("<b>A&B</b>");
        QPointer<PetLevelUpView> view = new PetLevelUpView(bean(1, name, 6, hasPet ? mCat : nullptr));
        view->show();
        QCOMPARE(pictureColour(part<QLabel>(view, "labelPet")), QStringLiteral("none"));
        QVERIFY(!part<QLabel>(view, "petBlock")->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(part<QLabel>(view, "labelLevel2")->text(), QStringLiteral("6"));
        QCOMPARE(plainText(part<QLabel>(view, "labelDesc")),
                 QStringLiteral("恭喜 <b>A&B</b> 的宠物升到新等级！"));
        QCOMPARE(sounds.count(), 1);
        view->close();
        QTRY_VERIFY(view.isNull());
    }

    // A long name is cut with "…" in the name only: "的宠物升到新等级！" stays whole and the
    // sentence fits the square; the whole name is the tooltip.
    void levelUpNames_data() { addNameRows(); }
    void levelUpNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, wholeOnSquare);
        const bool whole = wholeOnSquare;
        QPointer<PetLevelUpView> view = new PetLevelUpView(bean(1, name, 3, mDragon), nullptr, 60000);
        view->show();
        auto *desc = part<QLabel>(view, "labelDesc");
        checkSentence(plainText(desc), QStringLiteral("恭喜 "), name, QStringLiteral(" 的宠物升到新等级！"),
                      whole);
        QCOMPARE(desc->toolTip(), whole ? QString() : name);
        QWidget *centre = part<QWidget>(view, "levelUpCentre");
        QVERIFY2(desc->sizeHint().width() <= centre->width(),
                 qPrintable(QString::number(desc->sizeHint().width())));
        QVERIFY(centre->rect().contains(desc->geometry()));
        QCOMPARE(Screenshots::textFitFinding(desc), QString());
        view->close();
        QTRY_VERIFY(view.isNull());
    }

    // ---- Finished overlay ----

    // The same for the finished overlay: "养成成功！" stays whole, the title keeps clear of the ×,
    // and the bottom row keeps its side margins.
    void finishedNames_data() { addNameRows(); }
    void finishedNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, wholeInTitle);
        const bool whole = wholeInTitle;
        QPointer<PetFinishedView> view = openFinished({bean(101001, name, 4, mDragon)});
        QWidget *content = view->content();
        auto *title = part<QLabel>(view, "labelTitle2");
        checkSentence(plainText(title), QStringLiteral("恭喜 "), name, QStringLiteral(" 养成成功！"), whole);
        QCOMPARE(title->toolTip(), whole ? QString() : name);
        QCOMPARE(Screenshots::textFitFinding(title), QString());
        const QRect titleRect(title->mapTo(content, QPoint()), title->size());
        QVERIFY(content->rect().contains(titleRect));
        QVERIFY(!titleRect.intersects(part<QToolButton>(view, "btnClose")->geometry()));
        const int side = 16;
        for (const char *piece : {"labelMessage", "btnLater", "btnAdoptNext"}) {
            QWidget *w = part<QWidget>(view, piece);
            const QRect r(w->mapTo(content, QPoint()), w->size());
            QVERIFY2(r.left() >= side && r.right() < content->width() - side, piece);
        }
        QCOMPARE(Screenshots::textFitFinding(part<QLabel>(view, "labelMessage")), QString());
        view->close();
        QTRY_VERIFY(view.isNull());
    }

    // Adopting on the first of two reports its student and shows the second; "稍后" on the second
    // reports closed() once and the overlay goes.
    void finishedQueue()
    {
        QPointer<PetFinishedView> view = openFinished({bean(101001, QStringLiteral("王子涵"), 4, mDragon),
                                                       bean(101002, QStringLiteral("李浩然"), 4, mCat)});
        QSignalSpy adopt(view.data(), &PetFinishedView::adopt_next_pet);
        QSignalSpy closed(view.data(), &PetFinishedView::closed);
        QCOMPARE(plainText(part<QLabel>(view, "labelTitle2")), QStringLiteral("恭喜 王子涵 养成成功！"));
        QCOMPARE(part<QLabel>(view, "labelPetName")->text(), QStringLiteral("小火龙"));

        click(part<QPushButton>(view, "btnAdoptNext"));
        QCOMPARE(adopt.count(), 1);
        QCOMPARE(adopt.first().at(0).toInt(), 101001);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(view->currentIndex(), 1);
        const QString html = part<QLabel>(view, "labelTitle2")->text();
        QVERIFY2(html.contains(QStringLiteral("color:#FF5715;\">李浩然</span>")), qPrintable(html));
        QCOMPARE(part<QLabel>(view, "labelPetName")->text(), QStringLiteral("花花"));

        click(part<QPushButton>(view, "btnLater"));
        QCOMPARE(closed.count(), 1);
        QTRY_VERIFY(view.isNull());
        QCOMPARE(adopt.count(), 1);
        QCOMPARE(closed.count(), 1);
    }

    // Every way out of the last entry reports closed() exactly once; only the adopt button
    // reports an adoption.
    void finishedExits_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("adoptions");
        QTest::newRow("稍后") << QStringLiteral("later") << 0;
        QTest::newRow("close button") << QStringLiteral("close") << 0;
        QTest::newRow("outside the content") << QStringLiteral("outside") << 0;
        QTest::newRow("领养下一个宠物") << QStringLiteral("adopt") << 1;
    }
    void finishedExits()
    {
        QFETCH(QString, how);
        QFETCH(int, adoptions);
        QPointer<PetFinishedView> view = openFinished({bean(101001, QStringLiteral("王子涵"), 4, mDragon)});
        QSignalSpy adopt(view.data(), &PetFinishedView::adopt_next_pet);
        QSignalSpy closed(view.data(), &PetFinishedView::closed);
        // A tap on the white content is no way out.
        click(view, view->content()->geometry().topLeft() + QPoint(100, 300));
        QCOMPARE(closed.count(), 0);
        if (how == QLatin1String("later"))
            click(part<QPushButton>(view, "btnLater"));
        else if (how == QLatin1String("close"))
            part<QToolButton>(view, "btnClose")->click();
        else if (how == QLatin1String("outside"))
            click(view, QPoint(5, 5));
        else
            click(part<QPushButton>(view, "btnAdoptNext"));
        QCOMPARE(closed.count(), 1);
        QTRY_VERIFY(view.isNull());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(adopt.count(), adoptions);
    }

    // The final picture is the level-8 one, whatever number of levels the pet has; without it the
    // area stays empty and the names still show. The stage's background keeps moving.
    void finishedPicture_data()
    {
        QTest::addColumn<bool>("dragon");
        QTest::addColumn<QString>("colour");
        QTest::newRow("level-8 picture") << true << levelColour(8).name();
        QTest::newRow("no level-8 picture") << false << QStringLiteral("none");
    }
    void finishedPicture()
    {
        QFETCH(bool, dragon);
        QFETCH(QString, colour);
        QPointer<PetFinishedView> view =
            openFinished({bean(101001, QStringLiteral("王子涵"), 4, dragon ? mDragon : mCat)});
        QTRY_COMPARE(pictureColour(part<QLabel>(view, "labelPetImg")), colour);
        QCOMPARE(part<QLabel>(view, "labelPetName")->text(),
                 dragon ? QStringLiteral("小火龙") : QStringLiteral("花花"));
        QCOMPARE(plainText(part<QLabel>(view, "labelTitle2")), QStringLiteral("恭喜 王子涵 养成成功！"));
        QMovie *movie = part<QLabel>(view, "finishedBackground")->movie();
        QVERIFY(movie && movie->isValid());
        QCOMPARE(movie->state(), QMovie::Running);
        QCOMPARE(view->content()->size(), QSize(914, 694));
        view->close();
        QTRY_VERIFY(view.isNull());
    }
};

QTEST_MAIN(TestPetOverlays)
#include "tst_petoverlays.moc"
