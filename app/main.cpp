#include "cloud/platmgr.h"
#include "foundation/datadir.h"
#include "foundation/globals.h"
#include "foundation/logging.h"
#include "foundation/scale.h"
#include "foundation/session.h"
#include "foundation/singleinstancelock.h"
#include "foundation/textspeaker.h"
#include "foundation/appdir.h"
#include "platform/osversion.h"
#include "platform/termination.h"
#include "remote/mainwindow.h"
#include "roster/rosterhooks.h"
#include "shell/tfloatwindow.h"
#include "shell/tmainwindow.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QTranslator>

namespace {

QString styleSheet()
{
    QString sheet = QStringLiteral(
        "QLabel { font-size: %1px; font-family: Microsoft Yahei; }"
        "QPushButton { font-size: %1px; font-family: Microsoft Yahei;}"
        "QLineEdit { font-size: %1px; font-family: Microsoft Yahei;}"
        "QCheckBox { font-size: %1px; font-family: Microsoft Yahei;}"
        "QRadioButton { font-size: %1px; font-family: Microsoft Yahei;}");
    return sheet.replace(QLatin1String("%1"), QString::number(scaledFontPixelSize(16)));
}

} // namespace

int main(int argc, char **argv)
{
    Q_INIT_RESOURCE(answer);
    // The locale codec stays the system's (UTF-8) so file names with Chinese in them work; the
    // log writes its own GBK.

    const OsVersion os = OsVersion::host();
    if (os.needsSoftwareOpenGL())
        QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Answer"));
    g_logLevel = readLogLevel();
    qInstallMessageHandler(logMessageHandler);
    qInfo().nospace() << "isWin10: " << os.isWindows10();
    qInfo().nospace() << "argc: " << argc;

    SingleInstanceLock instanceLock;
    if (argc <= 1) {
        if (instanceLock.start() != SingleInstanceLock::Owner)
            return 0;
    } else if (instanceLock.restart() != SingleInstanceLock::Owner) {
        return 0;
    }
    Termination::quitOnSignals();

    QTranslator translator;
    const bool loaded = translator.load(AppDir::filePath(QStringLiteral("translation_zh_CN.qm")));
    qInfo().nospace() << "load qt_zh_CN.qm : " << loaded;
    QCoreApplication::installTranslator(&translator);

    initScaleRates();
    app.setQuitOnLastWindowClosed(false);
    app.setStyleSheet(styleSheet());
    // Loading the speech engine takes a moment; done here, the first real announcement is prompt.
    TextSpeaker::instance()->Speak(QString());

    // mkpath, not mkdir: on a fresh account the data directory itself does not exist yet, and
    // without its "log" folder nothing would be logged on the first run.
    const QString dataDir = DataDir::instance()->path;
    QDir().mkpath(dataDir + QStringLiteral("/log"));
    QDir().mkpath(dataDir + QStringLiteral("/seat"));
    removeOldLogs();

    g_session = new Session;
    QObject::connect(PlatMgr::instance(), &PlatMgr::get_student_list_result, g_session, &Session::onGetSutdentList);
    // The panel reaches the feature windows only through the hooks these set.
    RosterHooks::install();
    int result = 0;
    {
        TMainWindow panel;
        MainWindow hub;
        QObject::connect(&hub, &MainWindow::connected, &panel, &TMainWindow::disactivate);
        QObject::connect(&hub, &MainWindow::disconnected, &panel, &TMainWindow::activate);
        QObject::connect(&hub, &MainWindow::screen_size_changed, &panel, &TMainWindow::onScreenSizeChanged);
        QObject::connect(&hub, &MainWindow::start_issue_from_menu, &panel, &TMainWindow::onStartIssueFromMenu);
        QObject::connect(&panel, &TMainWindow::show_qrencode, &hub, &MainWindow::showQRencodeWindow);

        instanceLock.writeWindowId(quint32(panel.floatWindow()->winId()));
        result = app.exec();

        delete g_session;
        g_session = nullptr;
        instanceLock.detach();
        // The hub is destroyed before the panel: locals go in reverse order.
    }
    QCoreApplication::removeTranslator(&translator);
    return result;
}
