// Needs a real X server (run under xvfb-run): one pet card in each state as the window system
// shows it, kept as a build artefact.
#include "cloud/petapi.h"
#include "cloud/petdata.h"
#include "cloud/platmgr.h"
#include "fakeplatform.h"
#include "foundation/scale.h"
#include "rewards/petitem.h"
#include "rewards/petmgr.h"
#include "sampleschool.h"
#include "testenv.h"
#include "testwaits.h"

#include <QDir>
#include <QGridLayout>
#include <QJsonDocument>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A round creature in the given colour with two eyes: enough to tell the pictures apart.
void drawPet(const QString &path, const QColor &body)
{
    // QImage::save() fails if the folder is missing.
    QDir().mkpath(QFileInfo(path).path());
    QImage image(160, 160, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawEllipse(QRectF(20, 30, 120, 115));
    p.setBrush(Qt::white);
    // The eyes are centred at x 61 and 99, evenly about the body's middle at 80.
    p.drawEllipse(QRectF(50, 65, 22, 22));
    p.drawEllipse(QRectF(88, 65, 22, 22));
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(57, 72, 10, 10));
    p.drawEllipse(QRectF(95, 72, 10, 10));
    p.end();
    QVERIFY(image.save(path));
}

void drawEgg(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xE0, 0xB0, 0x70), 4));
    p.setBrush(QColor(0xFF, 0xF3, 0xD6));
    // The 110 by 160 ellipse is centred at (100, 100), the middle of the image.
    p.drawEllipse(QRectF(45, 20, 110, 160));
    p.end();
    QVERIFY(image.save(path));
}

} // namespace

// Takes one picture of all the cards on a real screen and checks three background pixels in it;
// the rest of the picture is left to the eye.
class TestPetItemX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<FakePlatform> mPlatform;
    // The beans point at this pet, so it has to outlive the cards.
    PetData mDragon;

    // Loads the switches into the client through the fake platform. It acts on cards built or
    // updated afterwards; a card already standing keeps its look.
    void setSwitches(int illness, int replace)
    {
        QJsonObject reply = FakePlatform::fixtureObject(QStringLiteral("petconfig.json"));
        QJsonObject data = reply.value(QLatin1String("data")).toObject();
        data.insert(QStringLiteral("enableIllness"), illness);
        data.insert(QStringLiteral("enableReplace"), replace);
        reply.insert(QStringLiteral("data"), data);
        mPlatform->setBody(FakePlatform::Platform, QStringLiteral("/school/pet/config.htm"),
                           QJsonDocument(reply).toJson(QJsonDocument::Compact));
        // The spy has to exist before the request goes out.
        QSignalSpy result(PlatMgr::instance()->pets(), &PetApi::get_pet_config_result);
        PlatMgr::instance()->pets()->get_pet_config(101);
        QVERIFY(result.wait(10000));
    }

    // Growth status and the number of pets raised are left at their defaults; the caller sets them
    // on the copy, or clears the pet for an egg.
    PetBean bean(const QString &name, int sex, int level, int curScore, int maxScore, int points)
    {
        PetBean b;
        b.name = name;
        b.sex = sex;
        b.level = level;
        b.curScore = curScore;
        b.maxScore = maxScore;
        b.pet = &mDragon;
        b.petPoints = points;
        return b;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        // The screenshot is grabbed from the screen, so a run on another platform plugin stops
        // here.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mEnv = std::make_unique<TestEnv>(0);
        // Sizes follow the screen the test runs on, as in the program.
        initScaleRates();
        mPlatform = std::make_unique<FakePlatform>();
        QVERIFY(mPlatform->listen());
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), mPlatform->baseUrl());
        QVERIFY(logInSampleTeacher(PlatMgr::instance(), 10000));

        mDragon.typeName = QStringLiteral("龙");
        mDragon.name = QStringLiteral("小火龙");
        drawEgg(PetMgr::eggImagePath());
        // One colour for each level from 1 to 4, found at index level - 1; the loop's upper bound
        // must not exceed the length of this list.
        const QList<QColor> colours{QColor(0xF2, 0x8B, 0x3C), QColor(0xE8, 0x5D, 0x2A),
                                    QColor(0xD1, 0x3F, 0x1E), QColor(0xB8, 0x2A, 0x12)};
        for (int level = 1; level <= 4; ++level)
            drawPet(PetMgr::petImagePath(&mDragon, QString::number(level)), colours.at(level - 1));
        drawPet(PetMgr::petImagePath(&mDragon, QStringLiteral("-1")), QColor(0x9A, 0xA8, 0x8C));
    }
    void cleanupTestCase()
    {
        PlatMgr::instance()->logout();
        QTest::qWait(100);
    }

    // Egg, growing boy and girl, ill, negative without illness, fully raised, and a checked card
    // in multi-select mode, in a grid as the pet page lays them out.
    void screenshot()
    {
        // The window owns the cards as their parent and lives on the stack, so they are deleted
        // with it at the end of the test.
        QWidget window;
        window.setStyleSheet(QStringLiteral("background-color: white;"));
        auto *grid = new QGridLayout(&window);
        grid->setSpacing(scaledInt(20));
        grid->setContentsMargins(scaledInt(20), scaledInt(20), scaledInt(20), scaledInt(20));
        QList<PetItem *> cards;
        const auto add = [&](const PetBean &b) {
            auto *card = new PetItem(b, *PlatMgr::instance()->pets(), &window);
            card->setFixedSize(scaledInt(220), scaledInt(270));
            // The place comes from the count before the card is appended: the fifth card, with
            // four in the list, goes to row 1, column 0.
            grid->addWidget(card, cards.size() / 4, cards.size() % 4);
            cards << card;
            return card;
        };

        setSwitches(1, 1);
        PetBean egg = bean(QStringLiteral("王子涵"), 1, 0, 0, 0, 3);
        egg.pet = nullptr;
        add(egg);
        add(bean(QStringLiteral("李浩然"), 1, 3, 5, 30, 40));
        PetBean girl = bean(QStringLiteral("张欣怡"), 0, 2, 12, 20, 27);
        girl.growCompleteCount = 2;
        add(girl);
        // Kept for the pixel check at the end.
        PetItem *ill = add(bean(QStringLiteral("刘梓轩"), 1, 3, -15, 30, 20));
        PetBean raised = bean(QStringLiteral("陈诗琪"), 0, 4, 0, 0, 70);
        raised.growStatus = 1;
        raised.growCompleteCount = 1;
        add(raised);
        // 31 of 10 shows a bar filled past its maximum.
        PetItem *checked = add(bean(QStringLiteral("Lily Chen"), 0, 1, 31, 10, 36));
        checked->setCheckBoxVisible(true);
        checked->setChecked(true);
        // The school switches illness and replacing off: a card built now shows neither.
        setSwitches(0, 0);
        // The same points as the ill card, -15 of 30, but built with illness off.
        add(bean(QStringLiteral("杨宇航"), 1, 3, -15, 30, 20));
        // qAsConst keeps the range loop from detaching the shared Qt list.
        for (PetItem *card : qAsConst(cards))
            card->startAnimation();

        window.adjustSize();
        // Placed at the screen's origin so that the grabbed area lines up with the window and its
        // coordinates can serve as image coordinates.
        window.move(0, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kWindowWaitMs));
        // Exposed does not mean finished: this gives the pictures time to be decoded and painted.
        QTest::qWait(400);

        const QString dir = TestEnv::binaryDir() + QStringLiteral("/artifacts");
        QVERIFY(QDir().mkpath(dir));
        QScreen *screen = QGuiApplication::primaryScreen();
        // The screen width in the name keeps runs on different screen sizes from overwriting each
        // other.
        const QString name = QStringLiteral("/petitem_%1.png").arg(screen->geometry().width());
        // Window id 0 stands for the whole screen, so the grab holds what is really displayed.
        const QImage shot = screen->grabWindow(0, 0, 0, window.width(), window.height()).toImage();
        QVERIFY(shot.save(dir + name));
        qInfo().noquote() << "screenshot:" << dir + name;

        // The ill pet's picture area shows the illness background in its lower corner, the
        // healthy boy's his blue-grey.
        const auto cornerOf = [&window, &shot](PetItem *card) {
            QWidget *area = card->findChild<QWidget *>(QStringLiteral("animatedWidget"));
            // Four pixels in from the left and from the bottom, mapped through the window to the
            // same point of the screenshot.
            return shot.pixelColor(area->mapTo(&window, QPoint(4, area->height() - 4)));
        };
        // The ill card still has its illness background although the switch has gone off since,
        // because it was not updated.
        QCOMPARE(cornerOf(ill), QColor(0xDC, 0xE3, 0xDA));
        // These two are the colours #e9eff5 of a boy's card and #fffaee of a card without a pet.
        QCOMPARE(cornerOf(cards.at(1)), QColor(0xE9, 0xEF, 0xF5));
        QCOMPARE(cornerOf(cards.at(0)), QColor(0xFF, 0xFA, 0xEE));
        for (PetItem *card : qAsConst(cards))
            card->stopAnimation();
    }
};

QTEST_MAIN(TestPetItemX11)
#include "tst_petitem_x11.moc"
