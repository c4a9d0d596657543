// The quick question with a class of 200 under the offscreen platform: from one answer report
// handed to the station link until the result window shows the new answered count (the ring
// repainted). Figures are printed, not checked.

#include "fakestation.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "quiz/tresultwindow.h"
#include "quiz/ttestprocessor.h"
#include "quiz/tteststartwindow.h"
#include "station/r2208comunicator.h"
#include "station/tcpdevice.h"
#include "testenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr int kClassSize = 200;

void quietQuickQuestion(QtMsgType, const QMessageLogContext &, const QString &) {}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quietQuickQuestion);
    TestEnv env(5);
    // No platform: the team points request goes to a closed loopback port.
    env.setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"),
                  QStringLiteral("http://127.0.0.1:9/edu/quindo/client"));
    FakeStation station;
    station.listen();
    {
        QSettings conf(env.dataFile(QStringLiteral("r2208.conf")), QSettings::IniFormat);
        conf.setValue(QStringLiteral("device/type"), QStringLiteral("NET"));
        conf.setValue(QStringLiteral("device/net_ip"), QStringLiteral("127.0.0.1"));
    }
    setScaleRates(96, 1920);
    QList<Student> students;
    for (int i = 0; i < kClassSize; ++i) {
        Student s;
        s.sid = 500000 + i;
        s.empName = QStringLiteral("学生%1").arg(i);
        s.macs << FakeStation::cardId(i);
        students << s;
    }
    StudentData::instance()->setStudents(students);
    R2208Comunicator *link = R2208Comunicator::instance();
    link->findChild<TcpDevice *>()->setStationPort(station.port());
    link->connectDevice(station.mac());
    QTextStream out(stdout);
    if (!waitFor([link] { return link->connectState() == 2; }, 10000)) {
        out << "bench_quickquestion: no station link\n";
        return 1;
    }

    auto *processor = new TTestProcessor(FeatureServices::ofProgram());
    processor->showWindows();
    const int qid = link->currentQid();
    processor->startWindow()->startButton()->click();
    TResultWindow *window = processor->resultWindow();
    QCoreApplication::processEvents();

    QList<qint64> ns;
    for (int i = 0; i < kClassSize; ++i) {
        const QByteArray report =
            FakeStation::answerReport(qid, 0, FakeStation::cardId(i), QStringLiteral("B"));
        const QString expected = QString::number(i + 1);
        QElapsedTimer t;
        t.start();
        link->on_RecvData(report);
        while (window->answeredLabel()->text() != expected)
            QCoreApplication::processEvents();
        window->repaint();
        ns << t.nsecsElapsed();
    }
    std::sort(ns.begin(), ns.end());
    qint64 sum = 0;
    for (qint64 v : ns)
        sum += v;
    out << "report to shown count, class of " << kClassSize << ": mean " << sum / ns.size() / 1000.0
        << " us, median " << ns.at(ns.size() / 2) / 1000.0 << " us, max " << ns.last() / 1000.0 << " us\n";
    processor->startWindow()->close();
    waitFor([] { return false; }, 200);
    return 0;
}
