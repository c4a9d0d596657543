// The demo's fake platform as a person meets it: the fake-platform program started with the
// demo's media on a free loopback port, asked over HTTP as the program asks it. Every courseware
// file is the kind of document its name says, the class board and its files are there, the pets,
// badges and photos are real pictures, the demo's classes of 0 and 200 students are listed, and
// the question bank's page finds its web channel script.
#include "cloud/seatdesk.h"
#include "cloud/seatgroup.h"
#include "cloud/seatlayout.h"
#include "cloud/timetable.h"
#include "foundation/aes.h"
#include "shell/updatecheckapi.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct Fetched
{
    int status = 0;
    QByteArray body;
};

// The values of one kind of element of an XML text, as attribute maps, read up to the first error
// (the courseware list ends with bytes that are not XML).
QList<QXmlStreamAttributes> elements(const QByteArray &xml, const QString &name)
{
    QList<QXmlStreamAttributes> found;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name)
            found << reader.attributes();
    }
    return found;
}

// A picture a person can tell apart: bigger than an icon, and not one colour or a few.
QString pictureProblem(const QByteArray &bytes)
{
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return QStringLiteral("not a picture");
    if (image.width() <= 64 || image.height() <= 64)
        return QStringLiteral("only %1x%2").arg(image.width()).arg(image.height());
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y) & 0xfff0f0f0);
    }
    if (colours.size() < 32)
        return QStringLiteral("flat: %1 colours").arg(colours.size());
    return QString();
}

QString run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

class TestDemoFakes : public QObject
{
    Q_OBJECT

    QProcess mPlatform;
    QString mBase;
    QNetworkAccessManager mNetwork;
    QTemporaryDir mDownloads;

    Fetched get(const QString &url)
    {
        QNetworkReply *reply = mNetwork.get(QNetworkRequest(QUrl(url)));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(20000);
        Fetched f;
        f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        f.body = reply->readAll();
        if (reply->error() != QNetworkReply::NoError)
            qWarning().noquote() << url << reply->errorString();
        reply->deleteLater();
        return f;
    }

    QJsonObject getJson(const QString &path, const QUrlQuery &query = {})
    {
        QUrl url(mBase + path);
        url.setQuery(query);
        return QJsonDocument::fromJson(get(url.toString()).body).object();
    }

    QJsonObject postJson(const QString &path, const QString &form)
    {
        QNetworkRequest request(QUrl(mBase + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
        QNetworkReply *reply = mNetwork.post(request, form.toUtf8());
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(20000);
        const QJsonObject object = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return object;
    }

    // The sample teacher's session, as the program logs in.
    void loginAsTeacher()
    {
        const QString account = QStringLiteral("{\"userName\":\"wangli\",\"pwd\":\"123456\"}");
        QUrlQuery login;
        login.addQueryItem(QStringLiteral("userex"),
                           QString::fromLatin1(QUrl::toPercentEncoding(aesEncrypt(account))));
        QCOMPARE(getJson(QStringLiteral("/authen.htm"), login).value(QLatin1String("code")).toInt(), 0);
    }

    QString boardBase() const
    {
        return QString(mBase).replace(QStringLiteral("quindo/client"), QStringLiteral("ad/cmd"));
    }

    // A student's totals in class 101 as the roster asks for them; empty while there are none.
    QJsonObject classTotals(int sid)
    {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("groupId"), QStringLiteral("101"));
        query.addQueryItem(QStringLiteral("type"), QStringLiteral("6"));
        const QJsonArray rows =
            getJson(QStringLiteral("/student/badgecount.htm"), query).value(QLatin1String("datas")).toArray();
        for (const QJsonValue &v : rows) {
            if (v[QLatin1String("sid")].toInt() == sid)
                return v.toObject();
        }
        return QJsonObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mDownloads.isValid());
        mNetwork.setCookieJar(new QNetworkCookieJar(&mNetwork));
        mPlatform.setProcessChannelMode(QProcess::SeparateChannels);
        // As the demo names it: a folder relative to where it runs.
        const QFileInfo assets(QStringLiteral(DEMO_ASSETS_DIR));
        mPlatform.setWorkingDirectory(assets.absolutePath());
        mPlatform.start(
            QStringLiteral(FAKE_PLATFORM_PROGRAM),
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--assets"), assets.fileName()});
        QVERIFY(mPlatform.waitForStarted(15000));
        const QRegularExpression ready(QStringLiteral("platform on (http://127\\.0\\.0\\.1:\\d+/\\S+)"));
        QByteArray said;
        QDeadlineTimer deadline(20000);
        while (!ready.match(QString::fromUtf8(said)).hasMatch() && !deadline.hasExpired()) {
            if (!mPlatform.waitForReadyRead(int(deadline.remainingTime())))
                break;
            said += mPlatform.readAllStandardOutput();
        }
        const QRegularExpressionMatch match = ready.match(QString::fromUtf8(said));
        QVERIFY2(match.hasMatch(), said + mPlatform.readAllStandardError());
        mBase = match.captured(1);

        loginAsTeacher();
    }

    void cleanupTestCase()
    {
        mPlatform.terminate();
        if (!mPlatform.waitForFinished(5000))
            mPlatform.kill();
    }

    // Each file of the list downloads whole and is the document its name says, of every kind the
    // courseware browser opens: the PDF has pages, the video carries sound.
    void courseWareFilesAreWhatTheirNamesSay()
    {
        const QHash<QString, QString> typeOf{
            {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
            {QStringLiteral("png"), QStringLiteral("image/png")},
            {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
            {QStringLiteral("html"), QStringLiteral("text/html")},
            {QStringLiteral("mp4"), QStringLiteral("video/mp4")},
            {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
            {QStringLiteral("pptx"),
             QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation")},
            {QStringLiteral("docx"),
             QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")}};
        const Fetched list = get(mBase + QStringLiteral("/courseware.htm"));
        QCOMPARE(list.status, 200);
        const auto files = elements(list.body, QStringLiteral("file"));
        QSet<QString> kinds;
        for (const QXmlStreamAttributes &file : files) {
            const QString name = file.value(QLatin1String("name")).toString();
            // The folders are the teacher's own, from the top of the courseware.
            const QString dir = file.value(QLatin1String("dir")).toString();
            QVERIFY2(dir.isEmpty() ||
                         QRegularExpression(QStringLiteral("^(/[^/.]+)+/$")).match(dir).hasMatch(),
                     qPrintable(dir));
            QVERIFY2(!dir.contains(QLatin1String("courseware")) && !dir.contains(QLatin1String("assets")),
                     qPrintable(dir));
            const QString suffix = QFileInfo(name).suffix().toLower();
            QVERIFY2(typeOf.contains(suffix), qPrintable(name));
            const Fetched content = get(file.value(QLatin1String("url")).toString());
            QCOMPARE(content.status, 200);
            QCOMPARE(QString::number(content.body.size()), file.value(QLatin1String("size")).toString());
            const QString path = mDownloads.filePath(QStringLiteral("file.") + suffix);
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content.body);
            out.close();
            QCOMPARE(run(QStringLiteral("file"), {QStringLiteral("--mime-type"), QStringLiteral("-b"), path}),
                     typeOf.value(suffix));
            if (suffix == QLatin1String("pdf"))
                QVERIFY2(content.body.count("/Type /Page\n") >= 3, "a PDF of a few pages");
            if (suffix == QLatin1String("mp4")) {
                QCOMPARE(run(QStringLiteral("ffprobe"),
                             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                              QStringLiteral("stream=codec_type"), QStringLiteral("-of"),
                              QStringLiteral("csv=p=0"), path}),
                         QStringLiteral("video\naudio"));
            }
            if (suffix == QLatin1String("png") || suffix == QLatin1String("jpg"))
                QVERIFY2(pictureProblem(content.body).isEmpty(),
                         qPrintable(name + pictureProblem(content.body)));
            kinds.insert(suffix);
        }
        QCOMPARE(kinds.size(), typeOf.size());
    }

    // The board endpoint names the teacher cards and the honour roll; every file they name is
    // served, the pictures are real pictures and the video card's file is a video.
    void boardAndItsFilesAreServed()
    {
        const Fetched reply =
            get(boardBase() + QStringLiteral("/orvixboard.htm?version=1&source=pc&groupId=101"));
        QCOMPARE(reply.status, 200);
        const auto teacher = elements(reply.body, QStringLiteral("teacher"));
        const auto roll = elements(reply.body, QStringLiteral("redflag"));
        QCOMPARE(teacher.size(), 1);
        QCOMPARE(roll.size(), 1);
        QVERIFY(!teacher.first().value(QLatin1String("version")).isEmpty());

        int pictures = 0, videos = 0;
        const auto checkMedia = [&](const QString &url) {
            const Fetched media = get(url);
            QCOMPARE(media.status, 200);
            if (url.endsWith(QLatin1String(".mp4"))) {
                const QString path = mDownloads.filePath(QStringLiteral("board.mp4"));
                QFile out(path);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(media.body);
                out.close();
                QCOMPARE(
                    run(QStringLiteral("file"), {QStringLiteral("--mime-type"), QStringLiteral("-b"), path}),
                    QStringLiteral("video/mp4"));
                ++videos;
                return;
            }
            QVERIFY2(pictureProblem(media.body).isEmpty(), qPrintable(url + pictureProblem(media.body)));
            ++pictures;
        };

        const Fetched index = get(teacher.first().value(QLatin1String("file")).toString());
        QCOMPARE(index.status, 200);
        const auto details = elements(index.body, QStringLiteral("teacher"));
        QVERIFY(!details.isEmpty());
        int cards = 0;
        for (const QXmlStreamAttributes &entry : details) {
            const Fetched detail = get(entry.value(QLatin1String("url")).toString());
            QCOMPARE(detail.status, 200);
            for (const QXmlStreamAttributes &card : elements(detail.body, QStringLiteral("teacher"))) {
                checkMedia(card.value(QLatin1String("photo")).toString());
                ++cards;
            }
        }
        QVERIFY(cards >= 3);
        QCOMPARE(videos, 1);

        const Fetched honours = get(roll.first().value(QLatin1String("file")).toString());
        QCOMPARE(honours.status, 200);
        const auto entries = elements(honours.body, QStringLiteral("redflag"));
        QVERIFY(entries.size() >= 3);
        for (const QXmlStreamAttributes &entry : entries) {
            QVERIFY(!entry.value(QLatin1String("type")).isEmpty());
            checkMedia(entry.value(QLatin1String("url")).toString());
        }
        QCOMPARE(pictures, cards - 1 + entries.size());
    }

    // Every pet at every level (and the egg), every badge and every student photo is a picture
    // larger than 64x64 that is not flat; two pets of a level, and two levels of a pet, differ.
    void petsBadgesAndPhotosAreRealPictures()
    {
        QSet<QByteArray> seen;
        int pictures = 0;
        const auto check = [&](const QString &url) {
            const Fetched picture = get(url);
            QCOMPARE(picture.status, 200);
            QVERIFY2(pictureProblem(picture.body).isEmpty(), qPrintable(url + pictureProblem(picture.body)));
            seen.insert(picture.body);
            ++pictures;
        };
        const QJsonArray pets =
            getJson(QStringLiteral("/school/pet/list.htm")).value(QLatin1String("datas")).toArray();
        QVERIFY(!pets.isEmpty());
        for (const QJsonValue &pet : pets) {
            for (const QJsonValue &level : pet[QLatin1String("levelUrls")].toArray())
                check(level[QLatin1String("url")].toString());
        }
        check(mBase + QStringLiteral("/pet/image/egg.png"));
        QCOMPARE(seen.size(), pictures);

        const QJsonArray badges =
            getJson(QStringLiteral("/badge/list.htm")).value(QLatin1String("datas")).toArray();
        QVERIFY(!badges.isEmpty());
        for (const QJsonValue &badge : badges)
            check(badge[QLatin1String("imgUrl")].toString());

        int photos = 0;
        for (const char *classId : {"101", "104"}) {
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("groupIds"), QString::fromLatin1(classId));
            for (const QJsonValue &student : getJson(QStringLiteral("/student/list.htm"), query)
                                                 .value(QLatin1String("datas"))
                                                 .toArray()) {
                const QString url = student[QLatin1String("imgUrl")].toString();
                if (!url.isEmpty()) {
                    check(url);
                    ++photos;
                }
            }
        }
        QVERIFY(photos >= 10);
    }

    // The demo's classes: one without students and one of 200 whose cards are the fake station's
    // first 200 virtual cards, in the school's tree and the teacher's classes.
    void demoClassesOfNoneAndOfTwoHundred()
    {
        const QByteArray treeText = get(mBase + QStringLiteral("/group/list.htm")).body;
        QVERIFY(treeText.contains("\"id\":103"));
        QVERIFY(treeText.contains("\"id\":104"));

        const auto students = [this](int classId) {
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("groupIds"), QString::number(classId));
            return getJson(QStringLiteral("/student/list.htm"), query)
                .value(QLatin1String("datas"))
                .toArray();
        };
        QCOMPARE(students(103).size(), 0);
        const QJsonArray large = students(104);
        QCOMPARE(large.size(), 200);
        QSet<QString> cards, sids;
        for (const QJsonValue &student : large) {
            cards.insert(student[QLatin1String("macs")].toArray().at(0)[QLatin1String("mac")].toString());
            sids.insert(QString::number(student[QLatin1String("sid")].toInt()));
            QVERIFY(!student[QLatin1String("empName")].toString().isEmpty());
        }
        QCOMPARE(sids.size(), 200);
        QCOMPARE(cards.size(), 200);
        QVERIFY(cards.contains(QStringLiteral("C0DE0001")));
        QVERIFY(cards.contains(QStringLiteral("C0DE0200")));
        QCOMPARE(students(101).size(), 40);
    }

    // The program starts in a break: today's timetable has a lesson that ended before now and
    // none under way, so the class board can come up, and the next lesson is still to come.
    void timetableStartsInABreak()
    {
        const QTime now = QTime::currentTime();
        const QByteArray body = Timetable::signedBody(
            QStringLiteral("101"), QDate::currentDate().toString(Qt::ISODate), Timetable::signKey());
        QNetworkRequest request(
            QUrl(QString(mBase).replace(QStringLiteral("/client"), QStringLiteral("/cmd/client")) +
                 QStringLiteral("/timetable/class.htm")));
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
        QNetworkReply *reply = mNetwork.post(request, body);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(20000));
        const QJsonObject datas =
            QJsonDocument::fromJson(reply->readAll()).object().value(QLatin1String("datas")).toObject();
        reply->deleteLater();
        const QList<TimetableLesson> lessons =
            Timetable::lessonsOfDay(datas, QDate::currentDate().dayOfWeek());
        QVERIFY(!lessons.isEmpty());
        QVERIFY(!Timetable::lessonAt(lessons, now));
        // Near midnight the lessons around the start may not fit into the day.
        if (now > QTime(1, 0) && now < QTime(21, 0)) {
            QVERIFY(lessons.first().end < now);
            QVERIFY(lessons.last().begin > now);
        }
    }

    // The demo's application folder holds what an installation holds: the programs beside each
    // other (the update installer in its folder), the translation and the settings files, and its
    // data folder the classroom's class, whose board the program fetches.
    void demoApplicationFolderIsAnInstallation()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcess script;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BUILD_DIR"), qEnvironmentVariable("ANSWER_BINARY_DIR"));
        script.setProcessEnvironment(env);
        script.start(QStringLiteral("bash"),
                     {qEnvironmentVariable("ANSWER_SOURCE_DIR") + QStringLiteral("/scripts/demo.sh"),
                      QStringLiteral("prepare"), folder.filePath(QStringLiteral("app"))});
        QVERIFY(script.waitForFinished(30000));
        QVERIFY2(script.exitCode() == 0, script.readAllStandardError());
        const QDir app(folder.filePath(QStringLiteral("app")));
        for (const char *program : {"Answer", "Moxiren", "OrvixVideoPlayer", "updater/Updater"}) {
            const QFileInfo info(app.filePath(QLatin1String(program)));
            QVERIFY2(info.exists() && info.isExecutable(), program);
        }
        for (const char *file : {"translation_zh_CN.qm", "local_setting.ini", "log_setting.ini", "server.ini",
                                 "version.ini", "elect_items.ini", "data/r2208.conf"})
            QVERIFY2(QFileInfo(app.filePath(QLatin1String(file))).size() > 0, file);
        QSettings install(app.filePath(QStringLiteral("data/install_info.conf")), QSettings::IniFormat);
        QCOMPARE(install.value(QStringLiteral("install/groupId")).toString(), QStringLiteral("101"));
        QCOMPARE(install.value(QStringLiteral("install/name")).toString(), QStringLiteral("三年级一班"));
        QSettings local(app.filePath(QStringLiteral("local_setting.ini")), QSettings::IniFormat);
        QCOMPARE(local.value(QStringLiteral("data/dir")).toString(), app.filePath(QStringLiteral("data")));
    }

    // The version check has an update to offer: a version above the demo's 100, whose archive
    // downloads whole and matches its MD5.
    void versionCheckOffersAnUpdate()
    {
        const QString service = QString(mBase).section(QLatin1Char('/'), 0, 2) +
                                QStringLiteral("/edu/quindo/client/appversion.htm?app=AnswerWindows");
        const UpdateCheckApi::VersionUrlAnswer answer = UpdateCheckApi::parseVersionUrl(get(service).body);
        QCOMPARE(answer.code, 0);
        QVERIFY(UpdateCheckApi::isWebAddress(answer.url));
        UpdateCheckApi::VersionRecord record;
        QString jsonError;
        QVERIFY(UpdateCheckApi::parseVersionRecord(get(answer.url).body, &record, &jsonError));
        QVERIFY2(jsonError.isEmpty(), qPrintable(jsonError));
        QVERIFY(record.versionCode > 100);
        const Fetched archive = get(UpdateCheckApi::downloadAddress(record));
        QCOMPARE(archive.status, 200);
        QVERIFY(archive.body.startsWith("PK\x03\x04"));
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(archive.body, QCryptographicHash::Md5).toHex()),
                 record.md5);
    }

    // An award reaches the class totals, whose available pet points are what a pet grows by: a
    // student with a pet and one without.
    void awardsReachThePetPoints_data()
    {
        QTest::addColumn<int>("sid");
        QTest::newRow("刘佳怡, with a pet") << 101001;
        QTest::newRow("a student without totals yet") << 101030;
    }
    void awardsReachThePetPoints()
    {
        QFETCH(int, sid);
        const auto petPoints = [this, sid] {
            return classTotals(sid).value(QLatin1String("availablePetPoints")).toInt();
        };
        const int before = petPoints();
        QNetworkRequest request(QUrl(mBase + QStringLiteral("/badge/issue.htm")));
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
        QNetworkReply *reply = mNetwork.post(
            request, QStringLiteral("studentIds=%1&badgeId=1&count=1&bonuspoint=10&way=7").arg(sid).toUtf8());
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(20000));
        QCOMPARE(QJsonDocument::fromJson(reply->readAll()).object().value(QLatin1String("code")).toInt(), 0);
        reply->deleteLater();
        QCOMPARE(petPoints(), before + 10);
    }

    // Badges taken back one at a time, the latest of their kind first, as the roster's undo sends
    // them: each lowers the class totals by its own points; a take-back of a badge not given here
    // changes nothing.
    void awardsTakenBackLowerTheTotals_data()
    {
        QTest::addColumn<int>("sid");
        QTest::addColumn<QList<int>>("bonuspoints"); // one award of one badge each, in order
        QTest::addColumn<int>("count");              // badges of each award
        QTest::addColumn<int>("undos");
        QTest::addColumn<int>("points"); // the totals' points afterwards, over those before
        QTest::addColumn<int>("badges"); // the badge count afterwards, over that before
        QTest::newRow("one badge taken back") << 101002 << QList<int>{10} << 1 << 1 << 0 << 0;
        QTest::newRow("the latest of two") << 101003 << QList<int>{3, 7} << 1 << 1 << 3 << 1;
        QTest::newRow("one of an award of three") << 101004 << QList<int>{2} << 3 << 1 << 4 << 2;
        QTest::newRow("a negative badge") << 101005 << QList<int>{-5} << 1 << 1 << 0 << 0;
        QTest::newRow("more take-backs than badges") << 101006 << QList<int>{4} << 1 << 3 << 0 << 0;
        QTest::newRow("nothing given") << 101007 << QList<int>{} << 1 << 1 << 0 << 0;
    }
    void awardsTakenBackLowerTheTotals()
    {
        QFETCH(int, sid);
        QFETCH(QList<int>, bonuspoints);
        QFETCH(int, count);
        QFETCH(int, undos);
        QFETCH(int, points);
        QFETCH(int, badges);
        const auto totals = [this, sid] { return classTotals(sid); };
        const QJsonObject before = totals();
        for (int bonuspoint : bonuspoints) {
            const QJsonObject reply =
                postJson(QStringLiteral("/badge/issue.htm"),
                         QStringLiteral("studentIds=%1&badgeId=2&count=%2&bonuspoint=%3&way=7")
                             .arg(sid)
                             .arg(count)
                             .arg(bonuspoint));
            QCOMPARE(reply.value(QLatin1String("code")).toInt(), 0);
        }
        // The roster's form: a group per student (another student's group first, whose badge of
        // another kind stays), each badge kind given.
        for (int i = 0; i < undos; ++i) {
            const QJsonObject reply = postJson(
                QStringLiteral("/badge/undo.htm"),
                QStringLiteral(
                    "studentId=101040&badgeId=3&latest=true&calTeamBonusPoint=0&lesson=3&day=2030-01-01"
                    "&studentId=%1&badgeId=2&latest=true&calTeamBonusPoint=0&lesson=3&day=2030-01-01")
                    .arg(sid));
            QCOMPARE(reply.value(QLatin1String("code")).toInt(), 0);
        }
        const QJsonObject after = totals();
        for (const char *key : {"bonusPoints", "availablePetPoints"}) {
            QCOMPARE(after.value(QLatin1String(key)).toInt() - before.value(QLatin1String(key)).toInt(),
                     points);
        }
        QCOMPARE(after.value(QLatin1String("badgeCount")).toInt() -
                     before.value(QLatin1String("badgeCount")).toInt(),
                 badges);
        QCOMPARE(after.value(QLatin1String("negativepoints")).toInt(),
                 before.value(QLatin1String("negativepoints")).toInt());
    }

    // What the group competition reads when it opens: the first record of the lesson holds the
    // teams' totals, so every upload of the lesson adds to it and other lessons stay apart.
    void teamTotalsAddUpPerLesson_data()
    {
        // A day of its own for each row: the platform keeps what earlier rows uploaded.
        QTest::addColumn<QString>("day");
        QTest::addColumn<QList<int>>("lessons");
        QTest::addColumn<QList<int>>("firstTeam");
        QTest::addColumn<QList<int>>("secondTeam");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("firstTotal");
        QTest::addColumn<int>("secondTotal");
        QTest::newRow("one upload") << QStringLiteral("2030-01-01") << QList<int>{0} << QList<int>{3}
                                    << QList<int>{0} << 0 << 3 << 0;
        QTest::newRow("two uploads add up") << QStringLiteral("2030-01-02") << QList<int>{0, 0}
                                            << QList<int>{3, 2} << QList<int>{0, 5} << 0 << 5 << 5;
        QTest::newRow("another lesson between") << QStringLiteral("2030-01-03") << QList<int>{2, 3, 2}
                                                << QList<int>{4, 7, 1} << QList<int>{1, 1, 1} << 2 << 5 << 2;
    }
    void teamTotalsAddUpPerLesson()
    {
        QFETCH(QString, day);
        QFETCH(QList<int>, lessons);
        QFETCH(QList<int>, firstTeam);
        QFETCH(QList<int>, secondTeam);
        QFETCH(int, asked);
        QFETCH(int, firstTotal);
        QFETCH(int, secondTotal);
        QUrlQuery teamsQuery;
        teamsQuery.addQueryItem(QStringLiteral("groupId"), QStringLiteral("101"));
        teamsQuery.addQueryItem(QStringLiteral("type"), QStringLiteral("0"));
        const QJsonArray teams = getJson(QStringLiteral("/class/student/team.htm"), teamsQuery)
                                     .value(QLatin1String("datas"))
                                     .toArray();
        QVERIFY(teams.size() >= 2);
        const int first = teams.at(0)[QLatin1String("id")].toInt();
        const int second = teams.at(1)[QLatin1String("id")].toInt();
        for (int i = 0; i < lessons.size(); ++i) {
            const QJsonObject saved =
                postJson(QStringLiteral("/class/student/match/save.htm"),
                         QStringLiteral("groupId=101&lesson=%1&course=&day=%2&totaltime=60"
                                        "&teamId=%3&score=%4&duration=1&status=1"
                                        "&teamId=%5&score=%6&duration=1&status=1&totalTeam=2&finishTeam=2")
                             .arg(lessons.at(i))
                             .arg(day)
                             .arg(first)
                             .arg(firstTeam.at(i))
                             .arg(second)
                             .arg(secondTeam.at(i)));
            QCOMPARE(saved.value(QLatin1String("code")).toInt(), 0);
        }
        const QJsonArray records =
            postJson(QStringLiteral("/class/student/team/bonuspointlist.htm"),
                     QStringLiteral("page=1&day=%1&groupId=101&teamType=0&lesson=%2").arg(day).arg(asked))
                .value(QLatin1String("datas"))
                .toArray();
        QVERIFY(!records.isEmpty());
        QHash<int, int> totals;
        for (const QJsonValue &team : records.first()[QLatin1String("teams")].toArray())
            totals.insert(team[QLatin1String("id")].toInt(), team[QLatin1String("bonusPoint")].toInt());
        QCOMPARE(totals.value(first), firstTotal);
        QCOMPARE(totals.value(second), secondTotal);
    }

    // An answer uploaded to a paper shows in the class's records of it, as the platform lists
    // them: a send whose answer was lost is found there and not sent twice.
    void uploadedAnswersAreInTheRecords()
    {
        const QJsonObject saved =
            postJson(QStringLiteral("/exam/answer.htm"),
                     QStringLiteral("groupId=101&examId=302&questionId=30201&lesson=1&calTeamBonusPoint=1"
                                    "&sid=101001&answer=A&answerTime=3&lastRecordData=0"));
        QCOMPARE(saved.value(QLatin1String("code")).toInt(), 0);
        const int recordId = saved.value(QLatin1String("datas"))[QLatin1String("examRecordId")].toInt();
        QVERIFY(recordId > 0);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("examId"), QStringLiteral("302"));
        query.addQueryItem(QStringLiteral("groupId"), QStringLiteral("101"));
        const QJsonArray records = getJson(QStringLiteral("/exam/his/detail.htm"), query)
                                       .value(QLatin1String("datas"))[QLatin1String("examRecords")]
                                       .toArray();
        int held = 0;
        for (const QJsonValue &r : records) {
            if (r[QLatin1String("examRecordId")].toInt() != recordId)
                continue;
            for (const QJsonValue &q : r[QLatin1String("questions")].toArray())
                held += q[QLatin1String("id")].toInt() == 30201 ? 1 : 0;
        }
        QCOMPARE(held, 1);
    }

    // Class 101's public teams have a seat chart: four blocks of ten desks, every desk a student.
    void seatChartOfClass101()
    {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("key"), QStringLiteral("seat_101_0"));
        const QByteArray text = getJson(QStringLiteral("/user/data.htm"), query)
                                    .value(QLatin1String("datas"))
                                    .toObject()
                                    .value(QLatin1String("data"))
                                    .toString()
                                    .toUtf8();
        const QList<SeatGroup *> groups = parseSeatLayout(text, 1920);
        QCOMPARE(groups.size(), 4);
        QSet<int> students;
        for (SeatGroup *group : groups) {
            QCOMPARE(group->desks.size(), 10);
            for (const SeatDesk *desk : group->desks) {
                QVERIFY(desk->student);
                students.insert(desk->student->sid);
            }
            freeSeatGroup(group);
        }
        QCOMPARE(students.size(), 40);
    }

    // The login window's agent tab sends the account with the class: wangli as class 101's agent.
    void agentLoginIsKnown()
    {
        const QString account = QStringLiteral("{\"userName\":\"wangli_101\",\"pwd\":\"123456\"}");
        QUrlQuery login;
        login.addQueryItem(QStringLiteral("userex"),
                           QString::fromLatin1(QUrl::toPercentEncoding(aesEncrypt(account))));
        const QJsonObject reply = getJson(QStringLiteral("/authen.htm"), login);
        QCOMPARE(reply.value(QLatin1String("code")).toInt(), 0);
        QVERIFY(reply.value(QLatin1String("obj"))
                    .toObject()
                    .value(QLatin1String("userAgentBusinessIds"))
                    .toArray()
                    .contains(1));
        // The sample teacher's session again for the cases after this one.
        loginAsTeacher();
    }

    // The demo never talks to another program's listener: with the station's port 127.0.0.1:9877
    // held by someone else it stops before the program starts, saying which port and why.
    void demoStopsWhenTheStationPortIsTaken()
    {
        QTcpServer other;
        if (!other.listen(QHostAddress(QStringLiteral("127.0.0.1")), 9877)) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), 9877);
            if (!probe.waitForConnected(5000))
                QSKIP("127.0.0.1:9877 can be neither held nor reached here");
        }
        QProcess demo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BUILD_DIR"), qEnvironmentVariable("ANSWER_BINARY_DIR"));
        // Inside a finished build: the demo's own build step would run the whole build's checks
        // beside the other tests (minutes on a loaded machine) before it reached the port.
        env.insert(QStringLiteral("NO_BUILD"), QStringLiteral("1"));
        demo.setProcessEnvironment(env);
        demo.start(QStringLiteral("bash"),
                   {qEnvironmentVariable("ANSWER_SOURCE_DIR") + QStringLiteral("/scripts/demo.sh")});
        const bool ended = demo.waitForFinished(120000);
        if (!ended) {
            demo.kill();
            demo.waitForFinished(10000);
        }
        QVERIFY(ended);
        const QString said = QString::fromUtf8(demo.readAllStandardError());
        QCOMPARE(demo.exitCode(), 1);
        QVERIFY2(said.contains(QStringLiteral("the fake station could not start")) &&
                     said.contains(QStringLiteral("127.0.0.1:9877")),
                 qPrintable(said));
    }

    // The question bank's page loads the platform's copy of the web channel script.
    void webChannelScriptIsServed()
    {
        const Fetched script = get(mBase + QStringLiteral("/qwebchannel.js"));
        QCOMPARE(script.status, 200);
        QVERIFY(script.body.contains("QWebChannel"));
    }
};

QTEST_MAIN(TestDemoFakes)
#include "tst_demofakes.moc"
