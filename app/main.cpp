#include "activities/activitiesfeatures.h"
#include "activities/teampointsresender.h"
#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "cloud/replycode.h"
#include "cloud/resultuploadline.h"
#include "common/sessionbus.h"
#include "common/termination.h"
#include "courseware/coursewarefeatures.h"
#include "foundation/appdir.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "foundation/datadir.h"
#include "foundation/datafolderlock.h"
#include "foundation/interruptedupdate.h"
#include "foundation/keyboarduse.h"
#include "foundation/logging.h"
#include "foundation/menualiasmap.h"
#include "foundation/pixmapcache.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/services.h"
#include "foundation/settings.h"
#include "foundation/singleinstancelock.h"
#include "foundation/studentdata.h"
#include "foundation/textspeaker.h"
#include "foundation/translations.h"
#include "foundation/windowroles.h"
#include "platform/openfilelimit.h"
#include "platform/osversion.h"
#include "platform/soundmonitor.h"
#include "quiz/quizfeatures.h"
#include "remote/mainwindow.h"
#include "remote/remotefeatures.h"
#include "rewards/rewardsfeatures.h"
#include "roster/rosterfeatures.h"
#include "shell/classdataload.h"
#include "shell/featureregistry.h"
#include "shell/opengate.h"
#include "shell/panelstartup.h"
#include "shell/pcclass.h"
#include "shell/shellinstall.h"
#include "shell/teamscoreboard.h"
#include "shell/tfloatwindow.h"
#include "shell/tmainwindow.h"
#include "shell/twindowmgr.h"
#include "station/r2208comunicator.h"

#include <QApplication>
#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFont>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <limits>
#include <memory>

namespace {

// From a teacher's login to the speech engine's start.
constexpr int kSpeechWarmUpDelayMs = 10000;

QString styleSheet()
{
    QString sheet = QStringLiteral("QLabel { font-size: %1px; font-family: Microsoft Yahei; }"
                                   "QPushButton { font-size: %1px; font-family: Microsoft Yahei;}"
                                   // The focus shows in the program's own mark (KeyboardUse), not
                                   // also in the style's dotted rectangle.
                                   "QAbstractButton { outline: none; }"
                                   "QLineEdit { font-size: %1px; font-family: Microsoft Yahei;}"
                                   "QCheckBox { font-size: %1px; font-family: Microsoft Yahei;}"
                                   "QRadioButton { font-size: %1px; font-family: Microsoft Yahei;}");
    return sheet.replace(QLatin1String("%1"), QString::number(scaledFontPixelSize(16)));
}

// The network stack's first manager loads Qt's bearer plugins and asks the system bus about the
// network connections: milliseconds on the GUI thread. A throw-away manager on a worker thread does
// that while the panel is built; the cloud client's own manager then finds it done.
QThread *startNetworkWarmUp()
{
    QThread *thread = QThread::create([] { QNetworkAccessManager manager; });
    thread->setObjectName(QStringLiteral("network warm-up"));
    thread->start();
    return thread;
}

// The first picture read by name asks every image plugin whether it reads the format, which loads
// them all: as much work as the rest of the panel's build. A worker thread loads them while the
// fonts and the services start; the panel's first picture then finds them loaded (or waits for the
// rest of the loading, not for all of it). Joined when it goes out of scope.
std::unique_ptr<QThread, void (*)(QThread *)> startPictureDecoderWarmUp()
{
    QThread *thread = QThread::create([] {
        QBuffer nothing;
        nothing.open(QIODevice::ReadOnly);
        QImageReader reader(&nothing, "png"); // own picture
        (void)reader.canRead();
    });
    thread->setObjectName(QStringLiteral("picture decoders warm-up"));
    thread->start();
    return {thread, [](QThread *done) {
                done->wait();
                delete done;
            }};
}

// The UI font of the style sheets is not installed here. Left to the system, Han text takes the CJK
// font that the locale prefers, and outside a Chinese locale that is its Japanese cut (other
// shapes for many characters): the Simplified Chinese cut stands in for it by name, also for
// the texts without a style sheet (message boxes). Naming it also spares the search through all
// fonts for a missing family, a good part of the first paint.
void useChineseUiFont()
{
    const QString uiFamily = QStringLiteral("Microsoft Yahei");
    QFont::insertSubstitution(uiFamily, QStringLiteral("Noto Sans CJK SC"));
    QFont font = QApplication::font();
    font.setFamily(uiFamily);
    QApplication::setFont(font);
}

} // namespace

int main(int argc, char **argv)
{
    Q_INIT_RESOURCE(answer);
    // Before anything reads the home (the X connection's authority file, the data folder).
    const bool homeKnown = DataDir::useAccountHome();
    // Lines logged before the log exists (Qt's own at the application's start included) wait for it.
    qInstallMessageHandler(earlyMessageHandler);
    Termination::sayWhyOnUncaughtException();
    // Before anything opens a file: phones' connections must not run the process out of them.
    const qint64 openFiles = OpenFileLimit::raiseToHardLimit();
    // The locale codec stays the system's (UTF-8) so file names with Chinese in them work; the
    // log writes its own GBK.

    const OsVersion os = OsVersion::host();
    if (os.needsSoftwareOpenGL())
        QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);

    // On a scaled screen (QT_SCALE_FACTOR, 200 %) pictures keep their device pixels: icons take
    // their "@2x" renderings and drawn pixmaps are not blown up from logical size.
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // Qt's network access lists the network interfaces every ten seconds for its bearer
    // management, which nothing here uses: a program at rest all lesson long wakes for nothing.
    // Set before the first network manager.
    if (!qEnvironmentVariableIsSet("QT_BEARER_POLL_TIMEOUT"))
        qputenv("QT_BEARER_POLL_TIMEOUT", QByteArray::number(std::numeric_limits<int>::max()));
    // A session without a bus gets none from us: a bus launched here would outlive the program.
    const bool noSessionBus = SessionBus::preventAutolaunch();
    // Named before the application exists: a start that cannot make it (no display to open)
    // writes why into the log of the data directory, which is found by the name.
    QCoreApplication::setApplicationName(QStringLiteral("Answer"));
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Answer"));
    const auto pictureDecoders = startPictureDecoderWarmUp();
    useChineseUiFont();

    // The long-lived services, each made here in the order they depend on each other and
    // destroyed in reverse when the event loop has ended, before the application object goes:
    // the speech and station threads are joined and every file and link closed while what they
    // use still exists. The data directory comes first: the log writes into it.
    Services services;
    // Until the data directory holds the log, its lines wait; then they go in under the threshold.
    g_logLevel = readLogLevel();
    g_logWire = readLogWire();
    services.own<DataDir>();
    installLogHandler();
    // Lines logged after the data directory has gone (while the application object goes) reach
    // standard error, not the log file, under the same threshold.
    services.atTeardown([] {
        Logging::setFileOpen(false);
        qInstallMessageHandler(lateMessageHandler);
    });
    qInfo().nospace() << "isWin10: " << os.isWindows10();
    qInfo().nospace() << "open files allowed: " << openFiles;
    qInfo().nospace() << "argc: " << argc;
    if (!homeKnown)
        qWarning() << "HOME is not set and the account has no home in the password database";
    if (noSessionBus)
        qInfo() << "no session bus: the program runs without D-Bus";
    // An update that died half way is rolled back by the installer, which then starts us again.
    if (InterruptedUpdate::handOver(AppDir::path()))
        return 0;

    SingleInstanceLock instanceLock;
    const SingleInstanceLock::Outcome instance = argc <= 1 ? instanceLock.start() : instanceLock.restart();
    if (instance == SingleInstanceLock::Failed) {
        // Nobody else runs: a start that ends here must say why, on screen and to whoever
        // started it.
        const QString text = QStringLiteral("程序无法启动：无法创建单实例锁文件（%1）。\n"
                                            "请检查临时文件夹或 XDG_RUNTIME_DIR 是否可写。")
                                 .arg(instanceLock.errorString());
        std::fputs((QStringLiteral("Answer: ") + text + QLatin1Char('\n')).toUtf8().constData(), stderr);
        AutoTimeoutMessageBox::critical(nullptr, QStringLiteral("错误"), text);
        return 2;
    }
    if (instance != SingleInstanceLock::Owner)
        return 0;
    // The data folder's stores are this program's, or the teacher hears who else holds them.
    services.own<DataFolderLock>()->acquireWaiting(3000);
    Termination::quitOnSignals();
    // A logout or shutdown is followed, never refused.
    Termination::followSession();
    QThread *networkWarmUp = startNetworkWarmUp();

    ChineseTranslations translations;
    qInfo().nospace() << "load qt_zh_CN.qm : " << translations.qtLoaded();

    initScaleRates();
    // Every window is shown within the screen, and placed again when the screen changes.
    ScreenPlacement::instance()->install();
    // Each window keeps its own size whatever a session restores.
    WindowRoles::install();
    app.setQuitOnLastWindowClosed(false);
    app.setStyleSheet(styleSheet());
    // Escape, Return and Tab and the focus mark the same in every window.
    KeyboardUse::install();
    // Texts follow the layout rate when the screen changes it (windows opened from then on are
    // laid out at the new rate).
    QObject::connect(ScreenPlacement::instance(), &ScreenPlacement::changed, &app, [&app] {
        const QString sheet = styleSheet();
        if (app.styleSheet() != sheet)
            app.setStyleSheet(sheet);
    });
    Settings *settings = services.own<Settings>();
    ClassContext *classContext = services.own<ClassContext>();
    services.own<MenuAliasMap>();
    services.own<PixmapCache>();
    StudentData *roster = services.own<StudentData>();
    TextSpeaker *speaker = services.own<TextSpeaker>();
    services.own<SoundMonitor>();
    services.own<TWindowMgr>();

    // mkpath, not mkdir: on a fresh account the data directory itself does not exist yet (the
    // "log" folder is made with the log handler, before the first line).
    const QString dataDir = DataDir::instance()->path;
    QDir().mkpath(dataDir + QStringLiteral("/seat"));
    removeOldLogs();
    // A PC left running for days ages its logs too.
    QTimer logAgeing;
    QObject::connect(&logAgeing, &QTimer::timeout, [] { removeOldLogs(); });
    logAgeing.start(3600 * 1000);

    R2208Comunicator *station = services.own<R2208Comunicator>();

    // The cloud client comes after the network warm-up, so that its network manager finds the
    // network stack warmed up; the upload line after it hears every login from the start: what
    // an earlier run left goes up within seconds of it, whether or not a quiz window is ever
    // opened.
    networkWarmUp->wait();
    delete networkWarmUp;
    PlatMgr *platMgr = services.own<PlatMgr>();
    // Per-teacher settings need to know who is logged in, which only the cloud client knows.
    Settings::setLoginUserIdProvider([platMgr] { return platMgr->login_user_id(); });
    services.atTeardown([] { Settings::setLoginUserIdProvider(nullptr); });
    ResultUploadLine *uploadLine = services.own<ResultUploadLine>();
    // Team points an earlier run kept go up after the teacher's login, as class results do.
    new TeamPointsResender(*platMgr, platMgr);

    // The features and the seams between the subsystems, before the first window that may use
    // them.
    FeatureRegistry *features = services.own<FeatureRegistry>();
    RosterFeatures::install(*features);
    RewardsFeatures::install(*features);
    QuizFeatures::install(*features);
    ActivitiesFeatures::install(*features);
    CoursewareFeatures::install(*features);
    RemoteFeatures::install(*features);
    // What the panel, the hub and every feature work with; the team board is the quiz's, just
    // provided.
    PcClass *pcClass = services.make<PcClass>(*settings);
    OpenGate *gate = services.make<OpenGate>(*platMgr, *classContext, station->runs());
    const FeatureServices featureServices{
        *platMgr, *settings, *classContext, *roster, *station, *uploadLine, TeamScoreBoard::provided(),
        *pcClass, *gate};
    installShell(featureServices);
    // The class stored from an earlier run: its school and today's timetable, asked before the
    // panel shows.
    ClassDataLoad::loadStoredClass(*platMgr, *settings, *pcClass);
    // What the panel shows first: the menu names and the stored class's roster.
    PanelStartUp::beforePanel(featureServices);

    // The panel and the hub, and then the services, go in order when the event loop ends, and
    // the same way when the X server goes (Qt ends the process at once then).
    auto panel = std::make_unique<TMainWindow>(featureServices);
    PanelStartUp::afterPanel(*panel, featureServices);
    auto hub = std::make_unique<MainWindow>(featureServices);
    const auto endInOrder = [&] {
        instanceLock.release();
        // The hub is destroyed before the panel.
        hub.reset();
        panel.reset();
        services.destroyAll();
    };
    Termination::whenDisplayGoes(endInOrder);

    hub->joinPanel(*panel);

    // The speech engine and the speech service it starts cost seconds of CPU, more than the rest
    // of the start: they come up a while after the first login, before anything that speaks (a
    // question's start, an award, the group contest: all a teacher's) is likely to be reached,
    // and never for a PC that nobody logs in to. The first text to speak starts them sooner.
    QObject::connect(platMgr, &PlatMgr::login_result, speaker, [speaker](int code) {
        if (code == ReplyCode::Success)
            QTimer::singleShot(kSpeechWarmUpDelayMs, speaker, &TextSpeaker::warmUp);
    });

    // A second start brings the panel's handle back (the panel itself where it is out).
    instanceLock.listenForSecondStarts([&panel] {
        if (panel->isVisible())
            panel->raise();
        else
            panel->showFloat();
    });
    instanceLock.writeWindowId(quint32(panel->floatWindow()->winId()));
    const int result = app.exec();
    endInOrder();
    return result;
}
