// What a question answered by a class of 40 adds to the log at level 0 (everything), with the
// traffic ("log/wire") logged and without: the station link on a loopback fake station, the quick
// question's windows under the offscreen platform, the program's own log handler writing the
// day's file. Figures are printed, not checked.

#include "foundation/datadir.h"
#include "foundation/logging.h"
#include "foundation/scale.h"
#include "quiz/tresultwindow.h"
#include "quiz/ttestprocessor.h"
#include "quiz/tteststartwindow.h"
#include "stationclass.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTextStream>

namespace {

constexpr int kClassSize = 40;

using StationClass::waitUntil;

qint64 logSize()
{
    return QFileInfo(Logging::filePath(QDate::currentDate())).size();
}

// One quick question, every card answering once; the bytes it added to the log.
qint64 oneQuestion(R2208Comunicator *link)
{
    auto *processor = new TTestProcessor(FeatureServices::ofProgram());
    processor->showWindows();
    const qint64 before = logSize();
    const int qid = link->currentQid();
    processor->startWindow()->startButton()->click();
    TResultWindow *window = processor->resultWindow();
    for (int i = 0; i < kClassSize; ++i) {
        link->on_RecvData(FakeStation::answerReport(qid, 0, FakeStation::cardId(i), QStringLiteral("B")));
        const QString expected = QString::number(i + 1);
        waitUntil([window, expected] { return window->answeredLabel()->text() == expected; }, 5000);
    }
    processor->startWindow()->close();
    waitUntil([] { return false; }, 300);
    return logSize() - before;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(earlyMessageHandler);
    TestEnv env(0);
    g_logLevel = readLogLevel();
    DataDir::instance();
    installLogHandler();
    FakeStation station;
    setScaleRates(96, 1920);
    R2208Comunicator *link = StationClass::connect(env, station, kClassSize);
    QTextStream out(stdout);
    if (!link) {
        out << "bench_lessonlog: no station link\n";
        return 1;
    }
    g_logWire = false;
    const qint64 quiet = oneQuestion(link);
    g_logWire = true;
    const qint64 wire = oneQuestion(link);
    out << "log bytes of one question answered by " << kClassSize << " cards at level 0: " << quiet
        << " without the traffic, " << wire << " with it (log/wire=true)\n";
    return 0;
}
