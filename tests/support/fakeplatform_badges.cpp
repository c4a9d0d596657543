// The sample school's badges on the fake platform: the badge list with its pictures, the quota,
// awards and undo, counts, progress and history.
#include "fakeplatform.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>

namespace {

// The badge pictures of the sample list, served below "/upload/badge/" of the platform base.
const char *const kBadgePictures[] = {"praise_listen.png", "praise_speak.png", "praise_help.png",
                                      "improve_homework.png", "improve_talk.png"};

// The pictures and video covers of the history's awards, served below "/upload/res/": a photo
// 160 x 120 whose left 120 x 120 square is green (46, 158, 91) and the rest blue (30, 60, 200),
// and a cover 120 x 160 whose top 120 x 120 square is orange (240, 140, 20) and the rest purple
// (120, 40, 160), so that a picture cut to its top-left square shows one colour only.
const char *const kAwardPhotos[] = {"photo_9002.jpg", "photo_9203.jpg"};
const char *const kAwardCovers[] = {"cover_9002.jpg"};

QByteArray awardPicture(const QSize &size, const QColor &square, const QColor &rest)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(rest);
    const int side = qMin(size.width(), size.height());
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            image.setPixelColor(x, y, square);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

void FakePlatform::addBadgeRoutes()
{
    // Fixtures name the fake's own address as "{base}", so that the client fetches from here.
    const auto fixtureWithBase = [this](const QString &name) {
        return [this, name](const Request &) {
            Reply reply;
            reply.body = withBase(fixture(name));
            return reply;
        };
    };

    route(Platform, QStringLiteral("/badge/list.htm"), fixtureWithBase(QStringLiteral("badgelist.json")),
          true);
    routeFixture(Platform, QStringLiteral("/badgeissue/limit.htm"), QStringLiteral("badgelimit.json"), true);
    for (const char *picture : kBadgePictures) {
        routeFixture(Platform, QStringLiteral("/upload/badge/") + QLatin1String(picture),
                     QStringLiteral("badge_") + QLatin1String(picture));
    }

    routeFixture(Platform, QStringLiteral("/badge/issue.htm"), QStringLiteral("badgeissue.json"), true);
    routeFixture(Platform, QStringLiteral("/badge/undo.htm"), QStringLiteral("ok.json"), true);

    // The used badges are user data under "badge" + the school id (the class data keeps them).

    // Class totals (type 6) or a leaderboard's filtered count.
    route(
        Platform, QStringLiteral("/student/badgecount.htm"),
        [](const Request &r) {
            Reply reply;
            reply.body = fixture(r.value(QStringLiteral("type")) == QLatin1String("6")
                                     ? QStringLiteral("badgecount_class.json")
                                     : QStringLiteral("badgecount_filtered.json"));
            return reply;
        },
        true);
    routeFixture(Platform, QStringLiteral("/student/badge/weekcount.htm"), QStringLiteral("weekcount.json"),
                 true);

    route(Platform, QStringLiteral("/teacherbadge/detaillist.htm"),
          fixtureWithBase(QStringLiteral("badgedetails.json")), true);
    route(Platform, QStringLiteral("/badge/parentbadge/detaillist.htm"),
          fixtureWithBase(QStringLiteral("parentbadges.json")), true);
    routeFixture(Platform, QStringLiteral("/teacherbadge/batch/list.htm"), QStringLiteral("badgebatch.json"),
                 true);
    routeFixture(Platform, QStringLiteral("/badge/issueaudit.htm"), QStringLiteral("ok.json"), true);
    routeFixture(Platform, QStringLiteral("/badge/parentissue/audit.htm"), QStringLiteral("ok.json"), true);

    const auto picture = [](const QByteArray &png) {
        return [png](const Request &) {
            Reply reply;
            reply.body = png;
            reply.contentType = "image/png";
            return reply;
        };
    };
    const QByteArray photo = awardPicture(QSize(160, 120), QColor(46, 158, 91), QColor(30, 60, 200));
    for (const char *name : kAwardPhotos)
        route(Platform, QStringLiteral("/upload/res/") + QLatin1String(name), picture(photo));
    const QByteArray cover = awardPicture(QSize(120, 160), QColor(240, 140, 20), QColor(120, 40, 160));
    for (const char *name : kAwardCovers)
        route(Platform, QStringLiteral("/upload/res/") + QLatin1String(name), picture(cover));
}
