// The pet card: what it shows for each state of a student's pet under the school's pet settings
// (served by the fake platform to the real cloud client), when its picture is rebuilt, and what
// its clicks report.
#include "cloud/petapi.h"
#include "cloud/petconfig.h"
#include "cloud/petdata.h"
#include "cloud/platmgr.h"
#include "fakeplatform.h"
#include "foundation/elidedlabel.h"
#include "foundation/ilabel.h"
#include "logcapture.h"
#include "mouseinput.h"
#include "rewards/animatedimagewidget.h"
#include "rewards/petitem.h"
#include "rewards/petmgr.h"
#include "sampleschool.h"
#include "testenv.h"

#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <QtTest>

#include <memory>

namespace {

// Each picture a solid colour of its own, so that the card tells which one it shows.
const QColor kEggColour(200, 180, 90);
// The grey of the ill picture. It has to differ from the egg and from levelColour(), whose blue
// stays at 200, or picture() would name the wrong state.
const QColor kIllColour(120, 120, 120);
QColor levelColour(int level)
{
    // The red channel carries the level: level 1 gives (20, 100, 200) and level 4 gives (80, 100,
    // 200). A level above 12 would push red past 255 and make the colour invalid.
    return QColor(20 * level, 100, 200);
}

// The folder is made first because QImage::save() does not create one. A failed QVERIFY returns
// from this helper only, so the caller runs on although the test is already marked as failed.
void writePicture(const QString &path, const QColor &colour)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path));
}

// Searches the whole tree under the card. The result is null when no child has that object name or
// when the child is not a T, so a caller that dereferences it relies on the part being there.
template <typename T> T *part(const PetItem &card, const char *name)
{
    return card.findChild<T *>(QLatin1String(name));
}

} // namespace

// Lets a PetBean travel in a QVariant, which the bean columns of the data tables and QFETCH need.
// The macro has to stand outside any namespace and before the first such use.
Q_DECLARE_METATYPE(PetBean)

class TestPetItem : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    // Declared after mEnv and therefore destroyed before it.
    std::unique_ptr<FakePlatform> mPlatform;
    // The beans hold plain pointers to the two pets, so both must outlive the data tables and the
    // cards made from them.
    PetData mDragon;
    PetData mCat;
    // The switches loaded last. -1 is neither on nor off, so the first setSwitches() call cannot
    // be skipped.
    int mIllness = -1;
    int mReplace = -1;

    // The school's illness and replace switches, as the cloud client loads them.
    void setSwitches(int illness, int replace);
    // A growing dragon of a boy; the tests change single fields of the copy to reach the other
    // states.
    PetBean bean(int level, int curScore, int maxScore) const;
    // What the card shows, read by object name, in one line.
    QString describe(const PetItem &card) const;
    // The picture the picture area shows: "egg", "level<n>", "ill", "finished", or "none".
    QString picture(const PetItem &card) const;
    // The default position stands for the centre of the widget.
    static void tap(QWidget *widget, QPoint pos = QPoint(-1, -1));

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void states_data();
    void states();
    void scoreText();
    void wellAgain();
    void rebuilds_data();
    void rebuilds();
    void clicks();
    void multiSelect();
    void logs();
};

// The order matters: the fake platform must be listening before its address is known, and the
// address must be in server.ini before the client logs in. If a check fails here, Qt Test runs
// none of the test functions.
void TestPetItem::initTestCase()
{
    // Qt needs this explicit call for resources that sit in a static library, since the linker may
    // drop their automatic registration.
    Q_INIT_RESOURCE(answer);
    mEnv = std::make_unique<TestEnv>();
    mPlatform = std::make_unique<FakePlatform>();
    QVERIFY(mPlatform->listen());
    mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), mPlatform->baseUrl());
    PlatMgr *client = PlatMgr::instance();
    QVERIFY(logInSampleTeacher(client));

    mDragon.id = 11;
    mDragon.typeName = QStringLiteral("龙");
    mDragon.name = QStringLiteral("小火龙");
    mCat.id = 21;
    mCat.typeName = QStringLiteral("猫");
    mCat.name = QStringLiteral("小花猫");
    writePicture(PetMgr::eggImagePath(), kEggColour);
    // Both pets get the same colour at the same level, so picture() tells levels apart but not
    // pets. A change of pet at one level shows only in the content being replaced, which
    // rebuilds() checks.
    for (const PetData *pet : {&mDragon, &mCat}) {
        for (int level = 1; level <= 4; ++level)
            writePicture(PetMgr::petImagePath(pet, QString::number(level)), levelColour(level));
        // The ill picture lies beside the levels under the name -1.
        writePicture(PetMgr::petImagePath(pet, QStringLiteral("-1")), kIllColour);
    }
}

// The wait keeps the event loop turning for 100 ms after the logout, while the fake platform is
// still there to answer.
void TestPetItem::cleanupTestCase()
{
    PlatMgr::instance()->logout();
    QTest::qWait(100);
}

// Puts a changed configuration on the fake platform and has the real client fetch it, so the cards
// read the switches from the client's own state. It must run before a card is built or updated
// under those switches.
void TestPetItem::setSwitches(int illness, int replace)
{
    // Saves a network round trip for each data row that keeps the switches of the row before.
    if (illness == mIllness && replace == mReplace)
        return;
    // Starting from the fixture leaves the other settings of the reply as they are.
    QJsonObject reply = FakePlatform::fixtureObject(QStringLiteral("petconfig.json"));
    // toObject() returns a copy, so the changed object has to be put back into the reply below.
    QJsonObject data = reply.value(QLatin1String("data")).toObject();
    data.insert(QStringLiteral("enableIllness"), illness);
    data.insert(QStringLiteral("enableReplace"), replace);
    reply.insert(QStringLiteral("data"), data);
    mPlatform->setBody(FakePlatform::Platform, QStringLiteral("/school/pet/config.htm"),
                       QJsonDocument(reply).toJson(QJsonDocument::Compact));
    PlatMgr *client = PlatMgr::instance();
    // The spy is set up before the request so that it sees the answer. wait() counts only signals
    // that arrive while it waits, so this relies on the reply coming through the event loop.
    QSignalSpy result(client->pets(), &PetApi::get_pet_config_result);
    client->pets()->get_pet_config(101);
    QVERIFY(result.wait(10000));
    QCOMPARE(result.first().at(0).toInt(), 0);
    // Checks the parsed configuration too, as a reply could succeed and still leave the old
    // switches in place.
    QCOMPARE(client->pets()->petConfig().enableIllness, illness);
    QCOMPARE(client->pets()->petConfig().enableReplace, replace);
    // Remembered only after the checks above, so a failed load is tried again by the next call
    // instead of being skipped.
    mIllness = illness;
    mReplace = replace;
}

PetBean TestPetItem::bean(int level, int curScore, int maxScore) const
{
    PetBean b;
    b.sid = 101001;
    b.name = QStringLiteral("王子涵");
    b.sex = 1;
    b.level = level;
    b.curScore = curScore;
    b.maxScore = maxScore;
    // The cast is needed because this method is const while the bean's pointer is not. mDragon
    // itself is not a const object, and the bean only borrows it.
    b.pet = const_cast<PetData *>(&mDragon);
    b.petPoints = 40;
    return b;
}

// Names the picture by the colour of its middle pixel, which works because the test pictures are
// one solid colour and stay so when scaled.
QString TestPetItem::picture(const PetItem &card) const
{
    auto *area = part<AnimatedImageWidget>(card, "animatedWidget");
    QWidget *content = area->contentWidget();
    if (!content)
        return QStringLiteral("none");
    // Finished content is known by its object name and is settled before any pixmap is looked at.
    if (content->objectName() == QLatin1String("finishedContent"))
        return QStringLiteral("finished");
    // The content may be the picture label itself or a widget that holds one.
    auto *label = qobject_cast<QLabel *>(content);
    if (!label)
        label = content->findChild<QLabel *>(QStringLiteral("labelPetImage"));
    // Until a picture has been decoded the pixmap is null and the answer is "none", so callers
    // poll this method instead of asking once.
    const QPixmap pixmap = label ? label->pixmap(Qt::ReturnByValue) : QPixmap();
    if (pixmap.isNull())
        return QStringLiteral("none");
    const QColor colour = pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2);
    if (colour == kEggColour)
        return QStringLiteral("egg");
    if (colour == kIllColour)
        return QStringLiteral("ill");
    for (int level = 1; level <= 4; ++level) {
        if (colour == levelColour(level))
            return QStringLiteral("level%1").arg(level);
    }
    // An unknown colour comes back as its hex name, which then appears in the failure message.
    return colour.name();
}

// One string for the whole card means that a failed comparison shows every part at once, and that
// a row also pins down what must be hidden. A dash stands for a part that is not shown.
QString TestPetItem::describe(const PetItem &card) const
{
    const auto shown = [&card](const char *name) {
        auto *w = part<QWidget>(card, name);
        // isVisibleTo() asks whether the part would show if the card did, and takes hidden parents
        // in between into account. It therefore does not depend on the card being on screen.
        return w && w->isVisibleTo(&card);
    };
    const auto text = [&card, &shown](const char *name) {
        // Visibility is tested first, so a label that does not exist is never dereferenced.
        return shown(name) ? part<QLabel>(card, name)->text() : QStringLiteral("-");
    };
    // Takes the border colour out of the style sheet; without a match the frame is an empty string
    // and the row fails.
    const QString frame = QRegularExpression(QStringLiteral("solid (#\\w+)"))
                              .match(part<QWidget>(card, "cardFrame")->styleSheet())
                              .captured(1);
    const QString background = part<QWidget>(card, "backgroundLayer")->styleSheet();
    // The prefix is 18 characters long with its space, so "background-color: #e9eff5" becomes
    // "#e9eff5". A style sheet of any other form is passed on whole and shows up in the
    // comparison.
    const QString bg = background.startsWith(QLatin1String("background-color: ")) ? background.mid(18)
                       : background == QLatin1String("border-image: url(:/pet/images/pet_illness_bg.png);")
                           ? QStringLiteral("illness")
                           : background;
    // The name is read without asking whether it is visible, so the dash here means that the card
    // has no such label at all. An ElidedLabel is asked for its full text, because what it
    // displays may be shortened.
    auto *petName = part<QLabel>(card, "labelPetName");
    QStringList d;
    d << QStringLiteral("frame=") + frame << QStringLiteral("bg=") + bg
      << QStringLiteral("picture=") + picture(card)
      << QStringLiteral("name=") + (qobject_cast<ElidedLabel *>(petName)
                                        ? static_cast<ElidedLabel *>(petName)->fullText()
                                    : petName ? petName->text()
                                              : QStringLiteral("-"))
      << QStringLiteral("adopt=") +
             (shown("btnAdoptPet") ? part<QPushButton>(card, "btnAdoptPet")->text() : QStringLiteral("-"));
    // The rich text is reduced to plain text such as 5/30; scoreText() checks the markup. The bar
    // is reported only together with the score.
    if (shown("scoreContainer")) {
        d << QStringLiteral("score=") +
                 QTextDocumentFragment::fromHtml(part<QLabel>(card, "labelScore")->text()).toPlainText()
          << QStringLiteral("bar=%1").arg(part<QProgressBar>(card, "scoreProgressBar")->value());
    } else {
        d << QStringLiteral("score=-");
    }
    d << QStringLiteral("points=") + text("labelPetPoints")
      << QStringLiteral("replace=") + (shown("btnReplacePet") ? QStringLiteral("yes") : QStringLiteral("-"))
      << QStringLiteral("level=") + text("labelLevel")
      << QStringLiteral("star=") + (shown("starTab") ? text("labelStarCount") : QStringLiteral("-"));
    return d.join(QLatin1Char(' '));
}

void TestPetItem::tap(QWidget *widget, QPoint pos)
{
    // Any negative x selects the centre, whatever y is.
    if (pos.x() < 0)
        pos = widget->rect().center();
    // Delivered to the innermost widget under the point, as a real tap would be.
    QWidget *target = widget->childAt(pos);
    // childAt() gives null where no child covers the point, and then the widget itself takes the
    // tap.
    if (!target)
        target = widget;
    // Mouse events carry positions relative to their receiver, so the point is moved into the
    // target's coordinates.
    const QPoint local = target->mapFrom(widget, pos);
    MouseInput::press(target, local);
    MouseInput::release(target, local);
}

// ---- What a card shows ------------------------------------------------------------------------

void TestPetItem::states_data()
{
    // The values of each row must follow the order of these columns, and states() fetches them by
    // the same names.
    QTest::addColumn<PetBean>("bean");
    QTest::addColumn<int>("illness");
    QTest::addColumn<int>("replace");
    QTest::addColumn<QString>("shows");

    // 5 of 30 is 16.67 percent and the bar shows the whole part, 16.
    PetBean b = bean(3, 5, 30);
    QTest::newRow("growing boy, 5 of 30") << b << 1 << 1
                                          << "frame=#A2CCF6 bg=#e9eff5 picture=level3 name=小火龙 adopt=- "
                                             "score=5/30 bar=16 points=- replace=yes level=Lv.3 star=-";
    // 8 of 20 fills the bar to 40. Two pets raised before bring up the star with a 2, while the
    // boy above with none has no star.
    b = bean(2, 8, 20);
    b.sex = 0;
    b.growCompleteCount = 2;
    QTest::newRow("growing girl, two raised")
        << b << 1 << 1
        << "frame=#F6B9E1 bg=#f5e8f1 picture=level2 name=小火龙 adopt=- "
           "score=8/20 bar=40 points=- replace=yes level=Lv.2 star=2";
    b.sex = 2;
    QTest::newRow("sex 2 counts as a girl") << b << 1 << 1
                                            << "frame=#F6B9E1 bg=#f5e8f1 picture=level2 name=小火龙 adopt=- "
                                               "score=8/20 bar=40 points=- replace=yes level=Lv.2 star=2";
    // Points below zero make the pet ill while the school has illness on: picture, background and
    // name change. The text keeps -15 but the bar stops at 0.
    b = bean(3, -15, 30);
    QTest::newRow("ill, illness on") << b << 1 << 1
                                     << "frame=#A2CCF6 bg=illness picture=ill name=小火龙(生病中) adopt=- "
                                        "score=-15/30 bar=0 points=- replace=yes level=Lv.3 star=-";
    // The same record with illness off looks healthy, though its points stay negative.
    QTest::newRow("negative, illness off") << b << 0 << 1
                                           << "frame=#A2CCF6 bg=#e9eff5 picture=level3 name=小火龙 adopt=- "
                                              "score=-15/30 bar=0 points=- replace=yes level=Lv.3 star=-";
    b = bean(3, 5, 30);
    QTest::newRow("replace off") << b << 1 << 0
                                 << "frame=#A2CCF6 bg=#e9eff5 picture=level3 name=小火龙 adopt=- "
                                    "score=5/30 bar=16 points=- replace=- level=Lv.3 star=-";
    // 31 of 30 would be 103 percent, so the bar is held at 100 while the text still says 31/30.
    b = bean(3, 31, 30);
    QTest::newRow("31 of 30: full bar") << b << 1 << 1
                                        << "frame=#A2CCF6 bg=#e9eff5 picture=level3 name=小火龙 adopt=- "
                                           "score=31/30 bar=100 points=- replace=yes level=Lv.3 star=-";
    // With a maximum of 0 there is nothing to divide by, and the bar has to stay at 0.
    b = bean(1, 5, 0);
    QTest::newRow("maxScore 0: empty bar") << b << 1 << 1
                                           << "frame=#A2CCF6 bg=#e9eff5 picture=level1 name=小火龙 adopt=- "
                                              "score=5/0 bar=0 points=- replace=yes level=Lv.1 star=-";
    // growStatus 1 marks a pet as fully raised. Score and name give way to the points and an adopt
    // button, and the replace button stays away even with its switch on.
    b = bean(4, 0, 0);
    b.growStatus = 1;
    b.growCompleteCount = 2;
    b.petPoints = 70;
    QTest::newRow("fully raised, replace on")
        << b << 1 << 1
        << "frame=#A2CCF6 bg=#e9eff5 picture=finished name=- "
           "adopt=领养下一个宠物 score=- points=70' replace=- level=Lv.4 star=2";
    // Only the star depends on the number of pets raised before; turning both switches off changes
    // nothing else here.
    b.growCompleteCount = 0;
    QTest::newRow("fully raised, none before")
        << b << 0 << 0
        << "frame=#A2CCF6 bg=#e9eff5 picture=finished name=- "
           "adopt=领养下一个宠物 score=- points=70' replace=- level=Lv.4 "
           "star=-";
    // Without a pet the card has its own frame and background whatever the sex. Level and star are
    // hidden, even though two pets were raised before.
    b = bean(0, 0, 0);
    b.pet = nullptr;
    b.petPoints = 12;
    b.growCompleteCount = 2;
    QTest::newRow("no pet")
        << b << 1 << 1
        << "frame=#F7CE9E bg=#fffaee picture=egg name=- adopt=领养宠物 score=- points=12' "
           "replace=- level=- star=-";
}

// The switches are loaded before the card is built. The line is polled until it matches, as the
// picture reads "none" while it is being decoded.
void TestPetItem::states()
{
    QFETCH(PetBean, bean);
    QFETCH(int, illness);
    QFETCH(int, replace);
    setSwitches(illness, replace);
    PetItem card(bean, *PlatMgr::instance()->pets());
    card.setFixedSize(220, 270);
    card.show();
    QFETCH(QString, shows);
    // The pictures from the pet folders are decoded off the GUI thread.
    QTRY_COMPARE_WITH_TIMEOUT(describe(card), shows, 10000);
}

// The points inside the level as the two-coloured rich text of the card.
void TestPetItem::scoreText()
{
    // This card is never shown and no event loop runs, so the labels must already be filled in
    // when the constructor returns.
    setSwitches(1, 1);
    PetItem card(bean(3, 5, 30), *PlatMgr::instance()->pets());
    QCOMPARE(part<QLabel>(card, "labelScore")->text(),
             QStringLiteral("<span style=\"font: 21px Microsoft Yahei;color:#FF741E;\">5</span>"
                            "<span style=\"font: 21px Microsoft Yahei;color:#333333;\">/30</span>"));
    QCOMPARE(part<QLabel>(card, "labelScore")->textFormat(), Qt::RichText);
    QCOMPARE(part<QLabel>(card, "labelLevel")->text(), QStringLiteral("Lv.3"));
}

// A pet that gets well gets its colour back in place of the illness background.
void TestPetItem::wellAgain()
{
    setSwitches(1, 1);
    PetItem card(bean(3, -2, 30), *PlatMgr::instance()->pets());
    card.show();
    // Waiting for the ill state first makes sure that the update below is a real change and does
    // not overtake the decoding.
    QTRY_VERIFY_WITH_TIMEOUT(
        describe(card).contains(QStringLiteral("bg=illness picture=ill name=小火龙(生病中)")), 10000);
    card.updatePetBean(bean(3, 4, 30), false);
    // The space after the name matters: without it the text would also match the name that still
    // carries the illness suffix.
    QTRY_VERIFY_WITH_TIMEOUT(
        describe(card).contains(QStringLiteral("bg=#e9eff5 picture=level3 name=小火龙 ")), 10000);
}

// ---- When the picture is rebuilt ---------------------------------------------------------------

// The picture of a growing pet is read from disk again only when it must change; the card shows
// the first record, then the second. Egg and finished content are rebuilt on every update.
void TestPetItem::rebuilds_data()
{
    // "rebuilt" tells whether the content widget is replaced, "picture" what it shows in the end;
    // rows can share a picture and differ in the first.
    QTest::addColumn<int>("illness");
    QTest::addColumn<PetBean>("before");
    QTest::addColumn<PetBean>("after");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("rebuilt");
    QTest::addColumn<QString>("picture");

    QTest::newRow("same record") << 1 << bean(2, 3, 20) << bean(2, 3, 20) << false << false << "level2";
    QTest::newRow("more points, same level")
        << 1 << bean(2, 3, 20) << bean(2, 9, 20) << false << false << "level2";
    QTest::newRow("forced") << 1 << bean(2, 3, 20) << bean(2, 3, 20) << true << true << "level2";
    QTest::newRow("level up") << 1 << bean(2, 3, 20) << bean(3, 1, 30) << false << true << "level3";
    QTest::newRow("falls ill, illness on")
        << 1 << bean(2, 3, 20) << bean(2, -2, 20) << false << true << "ill";
    // Going from -2 to -5 leaves the pet ill, so the picture already shown still fits and is kept.
    QTest::newRow("iller, illness on") << 1 << bean(2, -2, 20) << bean(2, -5, 20) << false << false << "ill";
    QTest::newRow("well again, illness on")
        << 1 << bean(2, -5, 20) << bean(2, 4, 20) << false << true << "level2";
    // Crossing zero matters only while illness is on; here the level picture stays.
    QTest::newRow("falls ill, illness off")
        << 0 << bean(2, 3, 20) << bean(2, -2, 20) << false << false << "level2";
    // The egg has level 2 on purpose: adopting a level 2 pet then leaves the level unchanged, and
    // a rebuild decided by level alone would miss it.
    PetBean egg = bean(2, 0, 0);
    egg.pet = nullptr;
    QTest::newRow("egg again") << 1 << egg << egg << false << true << "egg";
    PetBean raised = bean(4, 0, 0);
    raised.growStatus = 1;
    QTest::newRow("finished again") << 1 << raised << raised << false << true << "finished";
    // A growing pet's picture must never stay an egg, a finished pet or another pet.
    QTest::newRow("adopted at the egg's level") << 1 << egg << bean(2, 3, 20) << false << true << "level2";
    // Same level and points as the dragon's record, so the pet is all that differs.
    PetBean cat = bean(2, 3, 20);
    cat.pet = &mCat;
    QTest::newRow("another pet, same level") << 1 << bean(2, 3, 20) << cat << false << true << "level2";
}

void TestPetItem::rebuilds()
{
    QFETCH(int, illness);
    QFETCH(PetBean, before);
    QFETCH(PetBean, after);
    QFETCH(bool, force);
    QFETCH(bool, rebuilt);
    QFETCH(QString, picture);
    setSwitches(illness, 1);
    PetItem card(before, *PlatMgr::instance()->pets());
    card.show();
    // The QPointer turns null when the content widget is deleted, which is how a rebuild is
    // noticed. The widget must exist right after construction, even if its picture is still to
    // come.
    QPointer<QWidget> content = part<AnimatedImageWidget>(card, "animatedWidget")->contentWidget();
    QVERIFY(content);
    card.updatePetBean(after, force);
    // Checked with no event loop in between, so the old content has to be gone when
    // updatePetBean() returns; a deferred deletion would fail here.
    QCOMPARE(content.isNull(), rebuilt);
    // The fetched variable hides the method of the same name, hence this->.
    QTRY_COMPARE_WITH_TIMEOUT(this->picture(card), picture, 10000);
    // The card must take over the new record even when it keeps the picture.
    QCOMPARE(card.petBean().curScore, after.curScore);
    QCOMPARE(card.petBean().pet, after.pet);
}

// ---- Clicks ------------------------------------------------------------------------------------

void TestPetItem::clicks()
{
    setSwitches(1, 1);
    PetBean noPet = bean(0, 0, 0);
    noPet.pet = nullptr;
    PetItem egg(noPet, *PlatMgr::instance()->pets());
    egg.setFixedSize(220, 270);
    egg.show();
    QSignalSpy adopt(&egg, &PetItem::adopt_pet_click);
    QSignalSpy badge(&egg, &PetItem::issue_badge);
    QSignalSpy check(&egg, &PetItem::check_changed);

    // The button has to keep the tap for itself: one adoption is reported and no badge.
    auto *adoptButton = part<QPushButton>(egg, "btnAdoptPet");
    tap(adoptButton);
    QCOMPARE(adopt.count(), 1);
    QCOMPARE(badge.count(), 0);
    // Anywhere else on the card, the egg included, a badge is to be awarded.
    tap(&egg, part<QWidget>(egg, "animatedWidget")->geometry().center());
    tap(&egg, QPoint(20, 20));
    QCOMPARE(badge.count(), 2);
    QCOMPARE(adopt.count(), 1);
    QCOMPARE(check.count(), 0);

    // One pet raised before makes the star tab appear, so that it can be tapped below.
    PetBean growing = bean(2, 3, 20);
    growing.growCompleteCount = 1;
    PetItem card(growing, *PlatMgr::instance()->pets());
    card.setFixedSize(220, 270);
    card.show();
    // Replacing reports through the same signal as adopting.
    QSignalSpy replace(&card, &PetItem::adopt_pet_click);
    QSignalSpy star(&card, &PetItem::pet_star_click);
    QSignalSpy cardBadge(&card, &PetItem::issue_badge);
    auto *replaceButton = part<QPushButton>(card, "btnReplacePet");
    QVERIFY(replaceButton->isVisibleTo(&card));
    tap(replaceButton);
    QCOMPARE(replace.count(), 1);
    tap(part<ILabel>(card, "starTab"));
    QCOMPARE(star.count(), 1);
    QCOMPARE(cardBadge.count(), 0);
    // The level label has no click of its own, so the tap counts as one on the card.
    tap(part<QLabel>(card, "labelLevel"));
    QCOMPARE(cardBadge.count(), 1);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((QList<int>{replace.count(), star.count()}), (QList<int>{1, 1}));
}

// In multi-select mode a click checks or unchecks the card instead of awarding a badge; the
// owner's own changes and hiding the mark send nothing.
void TestPetItem::multiSelect()
{
    setSwitches(1, 1);
    PetItem card(bean(2, 3, 20), *PlatMgr::instance()->pets());
    card.setFixedSize(220, 270);
    card.show();
    QSignalSpy badge(&card, &PetItem::issue_badge);
    QSignalSpy check(&card, &PetItem::check_changed);
    auto *mark = part<QLabel>(card, "studentCheckBox");
    const QImage unchecked = QImage(QStringLiteral(":/timages/ic_unchecked.png"));
    const QImage checked = QImage(QStringLiteral(":/timages/ic_checked.png"));
    // Two images that failed to load would both be null and equal, and the comparisons below would
    // prove little.
    QVERIFY(unchecked != checked);
    QVERIFY(mark->isHidden());
    // QImage comparison includes the pixel format, which can change on the way through a pixmap,
    // so the format is brought into line first.
    QCOMPARE(mark->pixmap(Qt::ReturnByValue).toImage().convertToFormat(unchecked.format()), unchecked);

    card.setCheckBoxVisible(true);
    const QPoint middle = part<QWidget>(card, "animatedWidget")->geometry().center();
    tap(&card, middle);
    QCOMPARE(check.count(), 1);
    QVERIFY(card.isChecked());
    QCOMPARE(mark->pixmap(Qt::ReturnByValue).toImage().convertToFormat(checked.format()), checked);
    tap(&card, middle);
    QCOMPARE(check.count(), 2);
    QVERIFY(!card.isChecked());
    QCOMPARE(mark->pixmap(Qt::ReturnByValue).toImage().convertToFormat(unchecked.format()), unchecked);
    // A tap on the mark itself must toggle once, not once for the mark and again for the card.
    tap(mark);
    QCOMPARE(check.count(), 3);
    QVERIFY(card.isChecked());
    QCOMPARE(badge.count(), 0);

    // Hiding the mark also unchecks the card. The count is still 3 further down, which shows that
    // this sent no signal.
    card.setCheckBoxVisible(false);
    QVERIFY(!card.isChecked());
    QVERIFY(mark->isHidden());
    QCOMPARE(mark->pixmap(Qt::ReturnByValue).toImage().convertToFormat(unchecked.format()), unchecked);
    // The owner can set the state even while the mark is hidden.
    card.setChecked(true);
    QVERIFY(card.isChecked());
    card.setChecked(false);
    QCOMPARE(check.count(), 3);
    // With the mark hidden, a click awards a badge again.
    tap(&card, middle);
    QCOMPARE(badge.count(), 1);
    QCOMPARE(check.count(), 3);
}

void TestPetItem::logs()
{
    setSwitches(1, 1);
    // Capturing starts before the card is built because the constructor logs an updatePetBean line
    // too: one explicit update yields two lines, with levels 3 and 4.
    LogCapture log;
    PetItem card(bean(3, 5, 30), *PlatMgr::instance()->pets());
    card.updatePetBean(bean(4, 5, 30), false);
    // (Beside the lines of the pictures decoded meanwhile.)
    QCOMPARE(
        log.lines().filter(QStringLiteral("updatePetBean")),
        (QStringList{QStringLiteral("updatePetBean: 王子涵 3"), QStringLiteral("updatePetBean: 王子涵 4")}));
}

// The .moc file has to be included after the class, since a class with Q_OBJECT is defined here in
// a source file.
QTEST_MAIN(TestPetItem)
#include "tst_petitem.moc"
