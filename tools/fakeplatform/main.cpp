// The school platform on loopback, for trying the program without a school: the fake platform
// of the tests with its sample school (teachers wangli and zhaoqiang, password 123456; classes
// 三年级一班 (101) and 三年级二班 (102) of 40 students each, whose cards are C0DE0001..C0DE0040
// and C0DE0041..C0DE0080; the same timetable every day; four public teams in class 101; the
// station R2208-0001 assigned to class 101; three exam papers and a question bank of four exams,
// with earlier answerings by class 101; a catalogue of three pets with their pictures, two
// students of class 101 having pets; four courseware files of wangli's; four badges with their
// pictures, badge counts and a badge history). Teams, seat charts, team points, pets and used
// badges saved through it are kept until it stops; uploaded answers are checked and given record
// ids, not kept; badge awards, undos and audits are answered, not kept. It prints every request it
// answers. With --assets (the folder demo-assets makes) it serves the demo school: two more
// classes, of 0 and of 200 students, real documents, pictures and videos, and class totals that
// follow the badges given and taken back.

#include "common/termination.h"
#include "demoschool.h"
#include "fakeplatform.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QWebChannel>

namespace {

void say(const QString &line)
{
    static QTextStream out(stdout);
    out << line << Qt::endl;
}

QString baseName(FakePlatform::Base base)
{
    switch (base) {
    case FakePlatform::Platform:
        return QStringLiteral("client");
    case FakePlatform::CmdClient:
        return QStringLiteral("cmd/client");
    case FakePlatform::Cmd:
        return QStringLiteral("cmd");
    case FakePlatform::Board:
        return QStringLiteral("board");
    }
    return QString();
}

// The request without what must not be shown: the encrypted account and the signature.
QString describe(const FakePlatform::Request &r)
{
    QStringList values;
    // In the order they came: an answer upload repeats its names once per student.
    for (const auto &pair : r.pairs()) {
        const bool hidden = pair.first == QLatin1String("userex") || pair.first == QLatin1String("sign");
        values << pair.first + QLatin1Char('=') + (hidden ? QStringLiteral("***") : pair.second);
    }
    return QStringLiteral("%1 [%2] %3 %4")
        .arg(QString::fromLatin1(r.method), baseName(r.base), r.path, values.join(QLatin1Char('&')));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fake-platform"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The school platform on 127.0.0.1 with a sample school.\n"
                       "Teachers: wangli and zhaoqiang, password 123456.\n"
                       "Classes: 101 (cards C0DE0001..C0DE0040) and 102 (cards C0DE0041..C0DE0080).\n"
                       "Class 101 has four public teams; station R2208-0001 belongs to class 101.\n"
                       "Exam papers 301..303 and question-bank exams 8001..8004.\n"
                       "Pets: a catalogue of three pets with pictures; two students of 101 have pets.\n"
                       "Courseware: wangli has four files in a few folders.\n"
                       "Badges 1..4 with pictures, counts for class 101 and a badge history.\n"
                       "With --assets: classes 103 (no students) and 104 (200 students, cards\n"
                       "C0DE0001..C0DE0200), a timetable with a break from 10 minutes before the start to\n"
                       "30 minutes after it, and the folder's courseware, board, pets, badges, photos.\n"
                       "Point server.ini url/base_url of the program at the base URL it prints."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("HTTP port (default 8086; 0 takes a free one)."),
                                        QStringLiteral("port"), QStringLiteral("8086"));
    const QCommandLineOption scanOption(
        QStringLiteral("auto-scan"),
        QStringLiteral("The QR code counts as scanned by wangli after this many polls; 0 never (default 3)."),
        QStringLiteral("polls"), QStringLiteral("3"));
    const QCommandLineOption assetsOption(
        QStringLiteral("assets"),
        QStringLiteral("Serve the demo school with the media of this folder (demo-assets)."),
        QStringLiteral("folder"));
    parser.addOptions({portOption, scanOption, assetsOption});
    parser.process(app);

    bool portOk = false, scanOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    const int polls = parser.value(scanOption).toInt(&scanOk);
    if (!portOk || port > 65535 || !scanOk || polls < 0) {
        say(QStringLiteral("fake-platform: invalid --port or --auto-scan"));
        return 2;
    }

    FakePlatform platform;
    platform.setAutoScanAfter(polls);
    // As the platform does, the classes' records of a paper list the answers uploaded to it: a
    // send whose answer was lost is found there and not sent twice.
    platform.listRecordsOfUploads(true);
    // The question bank's pages load "/qwebchannel.js", which the platform serves from Qt WebChannel's
    // resources: they are there once the library is loaded, which naming one of its classes ensures.
    Q_UNUSED(QWebChannel::staticMetaObject.className());
    if (!platform.listen(quint16(port))) {
        say(QStringLiteral("fake-platform: cannot listen on 127.0.0.1:%1").arg(port));
        return 1;
    }
    // The demo school's addresses name the port, known once it listens.
    if (parser.isSet(assetsOption)) {
        const QString problem = addDemoSchool(platform, parser.value(assetsOption));
        if (!problem.isEmpty()) {
            say(QStringLiteral("fake-platform: ") + problem);
            return 2;
        }
    }
    QObject::connect(&platform, &FakePlatform::requestReceived,
                     [](const FakePlatform::Request &r) { say(describe(r)); });

    Termination::quitOnSignals();
    say(QStringLiteral("platform on %1").arg(platform.baseUrl()));
    return app.exec();
}
