#include "shell/panelstartup.h"

#include "cloud/platmgr.h"
#include "foundation/apprandom.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/datadir.h"
#include "foundation/menualiasmap.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "shell/classboardshow.h"
#include "shell/classouttipdialog.h"
#include "shell/featureregistry.h"
#include "shell/panelfeatures.h"
#include "shell/pcclass.h"
#include "shell/studentphotos.h"
#include "shell/tmainwindow.h"
#include "shell/updateprompt.h"
#include "shell/updater.h"
#include "station/r2208comunicator.h"

#include <QTime>
#include <QTimer>

void PanelStartUp::beforePanel(const FeatureServices &services)
{
    // The one seeding of the draws the teacher sees (the roll call's picks).
    AppRandom::seed(quint32(QTime::currentTime().msec()));
    const QString dataDir = DataDir::instance()->path;
    MenuAliasMap::instance()->load(dataDir + QStringLiteral("/alias.txt"));

    const QString folder = dataDir + QStringLiteral("/Info/students/");
    StudentData &roster = services.studentData;
    roster.loadFile(folder + services.pcClass.groupId() + QStringLiteral(".txt"));
    // The list the phone pushed last stands in for a class without a list of its own.
    if (roster.students.isEmpty())
        roster.loadFile(folder + QStringLiteral("studentlist.txt"));
}

ClassBoardShow *PanelStartUp::afterPanel(TMainWindow &panel, const FeatureServices &services)
{
    // Made before the hub's own: the first updater of a run empties the release folder.
    auto *updater = new Updater(services.station.runs(), services.gate, &panel);
    Settings *settings = &services.settings;
    QObject::connect(updater, &Updater::new_version, &panel, [updater, settings](QString version, QString desc) {
        UpdatePrompt::offer(updater, version, desc, false, *settings);
    });
    panel.setUpdater(updater);

    // The photos of the roster in use, which the kept badge roster shows as they arrive; the
    // cache fills on the event loop's first turn, after the panel is on screen.
    auto *photos = new StudentPhotos(services.studentData, &panel);
    QObject::connect(photos, &StudentPhotos::photo_downloaded, &panel,
                     &TMainWindow::onStudentImageDownloaded);
    QTimer::singleShot(0, photos, &StudentPhotos::warmUp);

    // A class chosen while its file cannot be written is in use until the program ends; the
    // teacher learns that the next start will not know it.
    QObject::connect(&services.pcClass, &PcClass::not_stored, &panel, [](const QString &file) {
        AutoTimeoutMessageBox::warnUntilClosed(
            QStringLiteral("警告"), QStringLiteral("班级设置未能保存到 %1，程序下次启动后需要重新设置班级。").arg(file));
    });

    // The class-over tip, which mentions the class board when it has a teacher card to show.
    ClassOutTipDialog::follow(*services.platform.timetable(), services.settings, [] {
        const ClassBoard *board = featureInterface<ClassBoard>();
        return board && board->hasTeacherCards();
    });

    auto *board = new ClassBoardShow(panel, services, &panel);
    QObject::connect(&panel, &TMainWindow::class_chosen, board, &ClassBoardShow::startFetcher);
    const QString groupId = services.pcClass.groupId();
    if (!groupId.isEmpty())
        board->startFetcher(groupId);
    return board;
}
