/*
 * Offers three team types and leads from the chosen one to the next window. The constructor
 * connects the result signals and calls checkRequestData, which requests teams and chart for the
 * types whose chart is not stored; mPendingRequests counts the answers down, and the last one puts
 * fresh counts on the buttons. A click has to pass mayChooseType, then chooseType notes the choice
 * in members that openOperateDialog reads.
 */
#include "roster/teamseatmanagetypeselectdialog.h"

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "cloud/teacherinfo.h"
#include "cloud/team.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "foundation/progressdialog.h"
#include "roster/seatmanagerwindow.h"
#include "roster/teamseatmanageoperateselectdialog.h"
#include "shell/loginwindow.h"

#include <QDebug>
#include <QPushButton>
#include <QTimer>

namespace TeamSeatTypeDialog {

// The types in the order the dialog asks for them, with the words their counts go behind.
struct TypeEntry
{
    int type;
    // Holds a %1 for the count and is decoded with fromUtf8(), so the literals must be compiled as
    // UTF-8.
    const char *countText;
};

const TypeEntry kTypes[] = {{ClassContext::PublicGroup, "公共小组(%1)"},
                            {ClassContext::MyGroup1, "我的小组1(%1)"},
                            {ClassContext::MyGroup2, "我的小组2(%1)"}};

QPushButton *makeTypeButton(QWidget *parent, const char *name, const QString &text, int y)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(110, y, 171, 41);
    return button;
}

} // namespace TeamSeatTypeDialog

using namespace TeamSeatTypeDialog;

TeamSeatManageTypeSelectDialog::TeamSeatManageTypeSelectDialog(const FeatureServices &services,
                                                               QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint), mServices(services)
{
    setObjectName(QStringLiteral("TeamSeatManageTypeSelectDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(387, 337);
    mBtnDefaultTeam = makeTypeButton(this, "btnDefaultTeam", QStringLiteral("公共小组"), 80);
    mBtnMyTeam = makeTypeButton(this, "btnMyTeam", QStringLiteral("我的小组"), 150);
    mBtnMyTeam2 = makeTypeButton(this, "btnMyTeam2", QStringLiteral("我的小组2"), 220);
    connect(mBtnDefaultTeam, &QPushButton::clicked, this,
            &TeamSeatManageTypeSelectDialog::on_btnDefaultTeam_clicked);
    connect(mBtnMyTeam, &QPushButton::clicked, this, &TeamSeatManageTypeSelectDialog::on_btnMyTeam_clicked);
    connect(mBtnMyTeam2, &QPushButton::clicked, this, &TeamSeatManageTypeSelectDialog::on_btnMyTeam2_clicked);

    setWindowTitle(QStringLiteral("小组管理&座次表"));
    PlatMgr *mgr = &mServices.platform;
    // Connected before checkRequestData() sends anything, so that an answer arriving at once is
    // counted too. The answers name neither class nor type; they can only be counted.
    connect(mServices.platform.classes(), &ClassDataApi::get_team_result, this,
            &TeamSeatManageTypeSelectDialog::onGetTeamResult);
    connect(mServices.platform.classes(), &ClassDataApi::get_team_seat_result, this,
            &TeamSeatManageTypeSelectDialog::onGetTeamSeatResult);
    connect(mServices.platform.classes(), &ClassDataApi::upload_team_seat_result, this,
            &TeamSeatManageTypeSelectDialog::onUploadTeamSeatResult);
    connect(mgr, &PlatMgr::logout_platform, this, &QWidget::close);
    checkRequestData();
}

TeamSeatManageTypeSelectDialog::~TeamSeatManageTypeSelectDialog() = default;

// The default branch serves MyGroup2 and would also catch an unexpected type, so callers need no
// null check.
QPushButton *TeamSeatManageTypeSelectDialog::typeButton(int type) const
{
    switch (type) {
    case ClassContext::PublicGroup:
        return mBtnDefaultTeam;
    case ClassContext::MyGroup1:
        return mBtnMyTeam;
    default:
        return mBtnMyTeam2;
    }
}

// Runs at construction and again after a login started by mayChooseType. Without a login it leaves
// the plain captions and requests nothing.
void TeamSeatManageTypeSelectDialog::checkRequestData()
{
    PlatMgr *mgr = &mServices.platform;
    if (!mgr->loggedIn())
        return;
    const QString classId = mServices.classContext.classId;
    if (classId.isEmpty()) {
        AutoTimeoutMessageBox::information(nullptr, QStringLiteral("提示"), QStringLiteral("请选择班级"),
                                           QMessageBox::Ok);
        mClosing = true;
        close();
        return;
    }
    for (const TypeEntry &entry : kTypes) {
        bool found = false;
        const QList<SeatGroup *> groups =
            mServices.platform.classes()->team_seat_data(classId, entry.type, &found);
        // found decides, not the number of groups: a chart reported as found but empty shows 0 and
        // is not requested.
        if (found) {
            typeButton(entry.type)->setText(QString::fromUtf8(entry.countText).arg(groups.size()));
        } else {
            // Two answers per type, teams and chart, added before either call so that a first
            // answer arriving at once cannot bring the count to zero. With one type stored and two
            // missing, 4 are awaited.
            mPendingRequests += 2;
            mServices.platform.classes()->get_team(classId, entry.type);
            mServices.platform.classes()->get_team_seat(classId, entry.type);
        }
    }
    if (mPendingRequests > 0) {
        if (!mProgress) {
            mProgress = new ProgressDialog(this);
            mProgress->setObjectName(QStringLiteral("teamSeatProgress"));
            // Nothing may be chosen before the counts and teams it depends on are in.
            mProgress->setModal(true);
            mProgress->setCancelButtonVisible(false);
        }
        // Built but not yet shown (the opener shows it right after construction), the dialog
        // has no place on screen yet, and the busy dialog would not stand over it.
        if (isVisible()) {
            mProgress->show();
        } else {
            // Runs once control is back in the event loop. The answers may be in by then, so the
            // count is tested again; with this as context the call is dropped if the dialog is
            // deleted first.
            QTimer::singleShot(0, this, [this] {
                if (mPendingRequests > 0 && mProgress)
                    mProgress->show();
            });
        }
    }
}

void TeamSeatManageTypeSelectDialog::onGetTeamResult(int code, QString msg)
{
    Q_UNUSED(code)
    Q_UNUSED(msg)
    // Failed answers count too: once all are in, the buttons show whatever is stored.
    --mPendingRequests;
    if (mPendingRequests <= 0) {
        if (mProgress)
            mProgress->hide();
        updateButtonTexts();
    }
}

// Both kinds of answer draw on the one counter, so their order does not matter.
void TeamSeatManageTypeSelectDialog::onGetTeamSeatResult(int code, QString msg)
{
    onGetTeamResult(code, msg);
}

// An upload is not among the awaited requests, so the counter stays; after a failure the captions
// stay as well.
void TeamSeatManageTypeSelectDialog::onUploadTeamSeatResult(int code, QString msg)
{
    Q_UNUSED(msg)
    if (code == 0)
        updateButtonTexts();
}

// Counts the groups of the seat chart, not the teams from team_data. An empty list shows 0, and 4
// groups give 公共小组(4) on the first button.
void TeamSeatManageTypeSelectDialog::updateButtonTexts()
{
    const QString classId = mServices.classContext.classId;
    for (const TypeEntry &entry : kTypes) {
        const int count = mServices.platform.classes()->team_seat_data(classId, entry.type).size();
        typeButton(entry.type)->setText(QString::fromUtf8(entry.countText).arg(count));
    }
}

bool TeamSeatManageTypeSelectDialog::mayChooseType()
{
    PlatMgr *mgr = &mServices.platform;
    if (!mgr->loggedIn()) {
        // This click is used up by the login: afterwards checkRequestData loads the counts, and
        // the teacher has to choose again.
        auto *login = new LoginWindow(mServices, false, false, nullptr);
        connect(login, &LoginWindow::logged_in, this, &TeamSeatManageTypeSelectDialog::checkRequestData);
        login->show();
        return false;
    }
    if (mgr->teacherInfo().isTeacher == 0) {
        AutoTimeoutMessageBox::information(this, QStringLiteral("提示"),
                                           QStringLiteral("代理人无权操作此功能"), QMessageBox::Ok);
        return false;
    }
    return true;
}

// The class id is copied once here, so that both lookups and the next window work on the same
// class even if the class context changes.
void TeamSeatManageTypeSelectDialog::chooseType(int type, const QString &name)
{
    mClassId = mServices.classContext.classId;
    mTeamType = type;
    mTypeName = name;
    openOperateDialog();
}

void TeamSeatManageTypeSelectDialog::on_btnDefaultTeam_clicked()
{
    if (!mayChooseType())
        return;
    // Asked for the public teams alone, and after mayChooseType, so that it runs for a logged-in
    // user.
    if (!mServices.platform.classes()->is_head_teacher(mServices.classContext.classId)) {
        AutoTimeoutMessageBox::warning(this, QStringLiteral("提示"),
                                       QStringLiteral("您不是本班班主任，无权修改公共小组"), QMessageBox::Ok);
        return;
    }
    chooseType(ClassContext::PublicGroup, QStringLiteral("公共小组"));
}

void TeamSeatManageTypeSelectDialog::on_btnMyTeam_clicked()
{
    if (mayChooseType())
        chooseType(ClassContext::MyGroup1, QStringLiteral("我的小组1"));
}

void TeamSeatManageTypeSelectDialog::on_btnMyTeam2_clicked()
{
    if (mayChooseType())
        chooseType(ClassContext::MyGroup2, QStringLiteral("我的小组2"));
}

// Asks for an operation only if there is something to build on; with neither teams nor chart the
// wizard opens straight away as New. With teams but no chart, the next dialog offers import and
// new creation and hides modify.
void TeamSeatManageTypeSelectDialog::openOperateDialog()
{
    ClassDataApi *classDataApi = mServices.platform.classes();
    const bool hasTeams = !classDataApi->team_data(mClassId, mTeamType).isEmpty();
    const bool hasChart = !classDataApi->team_seat_data(mClassId, mTeamType).isEmpty();
    qInfo().noquote() << QStringLiteral("team seat manage: %1 of class %2, teams %3, chart %4")
                             .arg(mTypeName, mClassId)
                             .arg(hasTeams)
                             .arg(hasChart);
    QWidget *next = nullptr;
    if (hasTeams || hasChart) {
        next = new TeamSeatManageOperateSelectDialog(mServices, hasTeams, hasChart, mClassId, mTeamType,
                                                     nullptr);
    } else {
        auto *wizard = new SeatManagerWindow(mServices, nullptr);
        wizard->init(SeatManagerWindow::New, mClassId, mTeamType);
        next = wizard;
    }
    // next has no parent and so survives the close() below, which deletes this dialog.
    next->show();
    close();
}
