// The panel's feature dispatch: tiles, the strip's settings button, the badge button and the
// phone's badge request all open features here (openFeature), once their checks let them
// (FeaturePreCheck); and what follows a login or a class change.
#include "shell/tmainwindow.h"

#include "cloud/platmgr.h"
#include "cloud/teacherinfo.h"
#include "common/peertext.h"
#include "foundation/askedwindow.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "foundation/modalquestion.h"
#include "foundation/progressdialog.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "shell/authorizerselectdialog.h"
#include "shell/coursewaretreerequest.h"
#include "shell/featureprecheck.h"
#include "shell/featureregistry.h"
#include "shell/menuentry.h"
#include "shell/opengate.h"
#include "shell/panelfeatures.h"
#include "shell/paneltoolsmenu.h"
#include "shell/pcclass.h"
#include "shell/rightedgeplacement.h"
#include "shell/schoolyearquestion.h"
#include "shell/stationassignment.h"
#include "shell/tfloatwindow.h"
#include "shell/tsettingwindow.h"
#include "shell/tstatuswindow.h"
#include "shell/twindowmgr.h"
#include "shell/updater.h"
#include "shell/updatercommandline.h"
#include "station/r2208comunicator.h"
#include "station/stationconfig.h"

#include <QDebug>
#include <QTimer>

namespace {

// The business id under which an agent may award badges for the teacher they act for.
constexpr int kBadgeBusinessId = 1;

QString dispatchTip()
{
    return QStringLiteral("提示");
}

} // namespace

// ---- Entries ---------------------------------------------------------------------------------

void TMainWindow::onMapClick(int index)
{
    // Emitted ahead of the bounds test, so a tap closes the login window even when its index
    // matches no tile.
    Q_EMIT TWindowMgr::instance()->close_login();
    // The index is a position in the tile list, not a feature id. With nine entries 0 to 8 pass,
    // while -1 and 9 are dropped here, before at() could run out of range.
    if (index < 0 || index >= mEntries.size())
        return;
    openFeature(mEntries.at(index)->id);
}

void TMainWindow::onShowSetting()
{
    openFeature(FeatureId::kSettings);
}

void TMainWindow::onBadgeFloatClicked()
{
    openFeature(FeatureId::kBadges);
}

void TMainWindow::onStartIssueFromMenu()
{
    openFeature(FeatureId::kBadges);
}

// Picks up the feature that had to wait for a login. The old processor must be gone first: the
// waiting feature may be the paper class test, and openPaperExam would otherwise reuse the one
// made for the previous teacher.
void TMainWindow::onSuccessedLogin()
{
    // The processor's papers belonged to the previous login.
    if (mExamProcessor) {
        // deleteLater lets a processor that is still handling an event finish it. Clearing the
        // pointer at once is what makes the next openPaperExam create a new one.
        mExamProcessor->deleteLater();
        mExamProcessor = nullptr;
    }
    // Goes through the whole of openFeature again, not straight to the entry's open function, so
    // agent mode, the open gate and the remaining checks are tested afresh after the login.
    openFeature(mPreCheck->pendingFeatureId());
}

ProgressDialog *TMainWindow::connectDialog() const
{
    return mPreCheck->connectDialog();
}

// ---- Pre-check -------------------------------------------------------------------------------

bool TMainWindow::checkFeature(int id, const FeatureChecks &checks)
{
    // May do more than answer: a false result can mean that a connection or a login was started
    // and that the id now waits in mPreCheck.
    return mPreCheck->check(id, checks);
}

int TMainWindow::pendingFeatureId() const
{
    return mPreCheck->pendingFeatureId();
}

// ---- What features get of the panel ---------------------------------------------------------

void TMainWindow::whenAnotherFeatureOpens(QObject *receiver, std::function<void()> react)
{
    // The receiver is the connection's context object: when it is destroyed Qt drops the
    // connection, so react may capture the receiver without outliving it. The same holds for the
    // two methods below.
    connect(this, &TMainWindow::close_old_win, receiver, std::move(react));
}

void TMainWindow::whenAllClose(QObject *receiver, std::function<void()> react)
{
    connect(this, &TMainWindow::close_all, receiver, std::move(react));
}

void TMainWindow::whenPanelHides(QObject *receiver, std::function<void()> react)
{
    connect(this, &TMainWindow::hide_main, receiver, std::move(react));
}

// ---- Dispatch --------------------------------------------------------------------------------

FeatureContext TMainWindow::featureContext()
{
    return FeatureContext{*this, mServices};
}

// Wraps the panel's own methods as FeatureEntry objects, so that openFeature treats them like
// registered features. The wrapper returns null because these methods show their windows
// themselves and leave openFeature nothing to place.
void TMainWindow::addOwnEntries()
{
    // What these open the panel keeps, or it is the panel's own.
    const auto own = [this](int id, const char *name, FeatureChecks checks, void (TMainWindow::*open)()) {
        FeatureEntry entry;
        entry.id = id;
        entry.name = QString::fromLatin1(name);
        entry.checks = checks;
        entry.open = [this, open](const FeatureContext &) -> QWidget * {
            (this->*open)();
            return nullptr;
        };
        // Keyed by id: adding a second entry under the same id would replace the first without
        // notice.
        mOwnEntries[id] = std::move(entry);
    };
    // Carries no login check here because a tap may also close an open browser, which needs no
    // login. openCourseware makes the check itself once it knows that it has to open one.
    own(FeatureId::kCourseware, "courseware", {}, &TMainWindow::openCourseware);
    // The class test from exam papers, when the settings choose it over the question bank: made
    // once and kept; it closes nothing.
    own(FeatureId::kClassTest, "paper class test", FeatureChecks().station().loggedIn().cards(),
        &TMainWindow::openPaperExam);
    own(FeatureId::kBadges, "badges", FeatureChecks().forAgentsToo().loggedIn().students(),
        &TMainWindow::openBadges);
    own(FeatureId::kSettings, "settings", FeatureChecks().exclusive(), &TMainWindow::openSettings);
    own(FeatureId::kQuit, "quit", {}, &TMainWindow::quitFromPanel);
    own(FeatureId::kTools, "tools", {}, &TMainWindow::toggleTools);
}

// Needs setRestartCommandLine to have run before: mRestart holds nothing until then.
void TMainWindow::quitFromPanel()
{
    qInfo() << "quit from the panel";
    mRestart->quit();
}

// Finds the entry for an id, the panel's own ones before the registry's, or null when neither has
// it. The exam setting is read at each lookup, so a change in the settings window decides the very
// next tap on the class test, without a restart.
const FeatureEntry *TMainWindow::featureEntry(int id) const
{
    // The class test is the panel's paper test only while the settings choose it.
    if (id == FeatureId::kClassTest && !mServices.settings.useOldVersionExam())
        return FeatureRegistry::instance()->find(id);
    const auto own = mOwnEntries.find(id);
    return own != mOwnEntries.end() ? &own->second : FeatureRegistry::instance()->find(id);
}

// Runs the gates in a fixed order: agent mode, a known entry, the open gate, the entry's checks,
// and then an open function to call. The checks come late because they can start a connection or a
// login, which would be pointless for a feature that an earlier gate refuses.
void TMainWindow::openFeature(int id)
{
    // Stopped first, so that the countdown cannot slide the panel away while a message box is up
    // or the feature is opening.
    mHideTimer->stop();
    const FeatureEntry *entry = featureEntry(id);
    // Without an entry there are no checks to read, so any id but the badges counts as
    // teacher-only. An agent tapping a missing feature therefore gets the refusal box, while a
    // missing badge entry goes on to the log line below.
    const bool teacherOnly = entry ? entry->checks.teacherOnly : id != FeatureId::kBadges;
    if (teacherOnly && mAgentMode) {
        AutoTimeoutMessageBox::information(nullptr, dispatchTip(), FeaturePreCheck::agentRefusal());
        return;
    }
    if (!entry) {
        qInfo().noquote() << QStringLiteral("feature %1 not available yet").arg(id);
        return;
    }
    // Updated under us: the feature would load plugins and programs of the new release.
    if (!OpenGate::instance()->mayOpen(QStringLiteral("feature %1").arg(id)))
        return;
    // False does not have to mean refused: the id may be waiting, and onSuccessedLogin then calls
    // openFeature with it again.
    if (!checkFeature(id, entry->checks))
        return;
    if (!entry->open) {
        qInfo().noquote() << entry->name + QStringLiteral(" not available yet");
        return;
    }
    // Placed after the checks, so that a refused feature leaves the current window open, and
    // before open(), so that a new window which connects to close_old_win while being built is not
    // closed by its own opening.
    if (entry->checks.closesOthers)
        Q_EMIT close_old_win();
    QWidget *window = entry->open(featureContext());

    const QRect screen = ScreenPlacement::usableArea();
    // Self leaves the panel out and SelfHidingPanel hides it; both return without looking at the
    // window. The other two work out a corner from the window's size, and need a window for that.
    switch (entry->placement) {
    case FeatureEntry::Placement::Self:
        return;
    case FeatureEntry::Placement::SelfHidingPanel:
        onHide();
        return;
    case FeatureEntry::Placement::RightHigh:
        if (window) {
            const QPoint at = RightEdgePlacement::high(window->size(), screen);
            showFeatureWindow(window, at.x(), at.y());
        }
        break;
    case FeatureEntry::Placement::BottomRight:
        if (window) {
            const QPoint at = RightEdgePlacement::bottom(window->size(), screen);
            showFeatureWindow(window, at.x(), at.y());
        }
        break;
    }
    // Reached by the two placed cases alone, so a null window from a feature that places itself is
    // not reported.
    if (!window)
        qInfo().noquote() << entry->name + QStringLiteral(" opened no window");
}

// Moved before it is shown, so that the window does not appear elsewhere first and then jump. The
// panel hides once the window is up.
void TMainWindow::showFeatureWindow(QWidget *window, int x, int y)
{
    window->move(x, y);
    AskedWindow::show(window);
    onHide();
}

void TMainWindow::openCourseware()
{
    // Makes the tile a toggle: an open browser is closed and the tap ends there.
    if (close_courseware_window()) {
        qInfo() << "已经打开，关闭窗口。";
        return;
    }
    // Asked under the courseware id, so a login started here leads back to this method. No browser
    // is open by then, and the second pass goes on to the request.
    if (!checkFeature(FeatureId::kCourseware, FeatureChecks().loggedIn())) {
        qInfo() << "没登录，等待登录。";
        return;
    }
    qInfo() << "已经登陆，下载数据。";
    // Just asks for the tree; the browser itself is built in onStartCoursewareWindow, and
    // onCoursewareWindowError tells the teacher when there is nothing to show.
    mCoursewareTree->ask();
}

void TMainWindow::openPaperExam()
{
    auto *paper = featureInterface<PaperClassTest>();
    if (!paper) {
        qInfo() << "paper class test not available yet";
        return;
    }
    // Kept between openings until onSuccessedLogin drops it. If create() gives null nothing is
    // remembered, and the next tap tries again. The list's arrow then goes 3 * 80 + 40 = 280
    // units, before scaling, below the panel's top.
    if (!mExamProcessor) {
        mExamProcessor = paper->create(*this, featureContext().services);
        if (!mExamProcessor)
            return;
    }
    // The list's arrow points at the middle of the fourth tile.
    paper->showPaperList(panelTop() + 3 * scaledInt(80) + scaledInt(40));
}

void TMainWindow::openBadges()
{
    PlatMgr *platform = &mServices.platform;
    const TeacherInfo teacher = platform->teacherInfo();
    // Someone who is not a teacher awards badges for an authorizer. Of two authorizers with
    // business ids {1, 3} and {2}, the first alone qualifies and is chosen without a question; two
    // or more bring up the dialog; with none the roster opens with no choice made.
    if (teacher.isTeacher == 0) {
        QList<Authorizer> candidates;
        for (const Authorizer &authorizer : teacher.authorizers) {
            if (authorizer.userAgentBusinessIds.contains(kBadgeBusinessId))
                candidates.append(authorizer);
        }
        if (candidates.size() > 1) {
            auto *dialog = new AuthorizerSelectDialog(mServices.platform, candidates, nullptr);
            dialog->setWindowTitle(QStringLiteral("请选择"));
            // Closing the dialog without accepting ends the whole opening, so no roster appears
            // without a chosen teacher.
            if (ModalQuestion::exec(dialog, {this}) != QDialog::Accepted)
                return;
        } else if (candidates.size() == 1) {
            platform->choose_authorizer(candidates.first().userId);
        }
    }
    // A visible edge handle means that the panel is already out of sight, as it can be when the
    // floating button was used, and the hide below is then skipped.
    openBadgeRoster();
    // The panel makes room for the roster it was opened from.
    if (!mEdgeHandle->isVisible())
        onHide();
}

// Builds a new window for each opening and keeps no pointer to it: the window deletes itself on
// close, and Qt then drops the connections made here.
void TMainWindow::openSettings()
{
    auto *window = new TSettingWindow(mServices, nullptr);
    // Set by hand once, since ipod_connected reports later changes and not the present state.
    window->setIPodConnectStatus(mPhoneConnected);
    connect(this, &TMainWindow::ipod_connected, window, &TSettingWindow::setIPodConnectStatus);
    connect(window, &TSettingWindow::show_qrencode, this, &TMainWindow::show_qrencode);
    connect(this, &TMainWindow::close_old_win, window, &TSettingWindow::close);
    // These two connections must stay in this order. Qt calls slots in the order they were
    // connected, so the panel has laid itself out anew before its own screen_size_changed reaches
    // the listeners.
    connect(window, &TSettingWindow::screen_size_changed, this, &TMainWindow::onScreenSizeChanged);
    connect(window, &TSettingWindow::screen_size_changed, this, &TMainWindow::screen_size_changed);
    connect(window, &TSettingWindow::data_dir_changed, this, &TMainWindow::onDataDirChanged);
    // The updater is optional, and connecting to a null object would fail with a Qt warning.
    if (mUpdater) {
        connect(window, &TSettingWindow::check_update, mUpdater, &Updater::start);
        connect(mUpdater, &Updater::new_version, window, &TSettingWindow::onFindNewVersion);
        connect(mUpdater, &Updater::no_new_version, window, &TSettingWindow::onNoNewVersion);
        connect(mUpdater, &Updater::check_version_failed, window, &TSettingWindow::onCheckVersionFailed);
    }
    // Centred, and a scaled 50 above the bottom. In an area of 1920 x 1040 at the origin, an 800 x
    // 600 window at scale 1 lands at x = (1920 - 800) / 2 = 560 and y = 1040 - 600 - 50 = 390.
    const QRect area = ScreenPlacement::usableArea();
    window->move(area.x() + (area.width() - window->width()) / 2,
                 area.y() + area.height() - window->height() - scaledInt(50));
    AskedWindow::show(window);
}

void TMainWindow::toggleTools()
{
    // Left of the panel, its bottom at the middle of the eighth tile.
    const QRect area = ScreenPlacement::usableArea();
    // Seven whole tiles and half of the eighth: 7 * 80 + 40 = 600 units, before scaling, below the
    // panel's top.
    mToolsMenu->toggle(area.x() + area.width() - width(), panelTop() + 7 * scaledInt(80) + scaledInt(40));
}

// ---- Courseware request ----------------------------------------------------------------------

void TMainWindow::onStartCoursewareWindow()
{
    // The pointer is overwritten below, so a browser still open from an earlier request has to be
    // closed first or the panel would lose track of it.
    close_courseware_window();
    auto *browser = featureInterface<CoursewareBrowser>();
    if (!browser) {
        qInfo() << "courseware browser not available";
        return;
    }
    mCoursewareWindow = browser->create(*this, featureContext().services);
    if (!mCoursewareWindow)
        return;
    // Beside the panel, its top at the second tile.
    const QRect area = ScreenPlacement::usableArea();
    // With an area 1920 wide at x = 0, a panel of 100 and a browser of 900, the browser starts at
    // 920 and ends where the panel begins.
    mCoursewareWindow->move(area.x() + area.width() - width() - mCoursewareWindow->width(),
                            panelTop() + scaledInt(80));
    AskedWindow::show(mCoursewareWindow);
}

void TMainWindow::onCoursewareWindowError()
{
    qInfo() << "get courseware from platform error!";
    AutoTimeoutMessageBox::information(this, dispatchTip(), QStringLiteral("未上传课件"));
}

// ---- Class and station consistency -----------------------------------------------------------

void TMainWindow::onUserLogin()
{
    // Number and name are read once, so the question and the station offer speak of the same
    // class.
    const PcClass::Value pc = mServices.pcClass.value();
    const int classId = StationAssignment::groupNumber(pc.groupId);
    const QString &className = pc.name;
    if (classId != 0)
        SchoolYearQuestion(mServices, this).askAfterLogin(classId, className);
    // Called for number 0 too, unlike the school year question: what to do without a class is left
    // to StationAssignment.
    mStationAssignment->offerAfterLogin(classId, className);
}

void TMainWindow::onChangeClass(QString name, QString groupId, PcClass::Source source)
{
    qInfo().noquote() << QStringLiteral("onChangeClass: ") + peerText(name) + QLatin1Char(' ') +
                             peerText(groupId);
    // The class board and the feature aliases follow the class (stored by now).
    Q_EMIT class_chosen(groupId);
    if (mStatusWindow)
        mStatusWindow->setCurrentName(name);
    // Number 0 stops here, after the signal and the strip: those must follow a class without a
    // number as well, whereas the menu request and the station offer need one.
    const int newId = StationAssignment::groupNumber(groupId);
    if (newId == 0)
        return;
    // Requested whether the change came from the PC or a phone; the source matters for the station
    // offer alone.
    mServices.platform.get_app_menu(newId);
    // Whether the station should follow is asked of a teacher at the PC, not on a phone's behalf.
    if (source == PcClass::AtThePc)
        mStationAssignment->offerAfterClassChoice(newId, name);
}
