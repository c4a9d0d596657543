#include "activities/tgroupcompete.h"

#include "activities/tgroupoperate.h"
#include "activities/tgroupstudentwindow.h"
#include "cloud/classdataapi.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "cloud/teamcompeteresult.h"
#include "cloud/teaminfo.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/cardintake.h"
#include "foundation/classcontext.h"
#include "foundation/ilabel.h"
#include "foundation/labelfit.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "foundation/textspeaker.h"
#include "foundation/touchscrollarea.h"
#include "shell/teamscoreboard.h"
#include "station/peertext.h"
#include "station/r2208comunicator.h"

#include <QCloseEvent>
#include <QDate>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

namespace {

const QString kCompeteTitle = QStringLiteral("分组竞赛");
const QString kPictureStart = QStringLiteral(":/timages/t_btn_start.png");
const QString kPicturePreempt = QStringLiteral(":/timages/t_btn_preempt.png");
const QString kPictureStop = QStringLiteral(":/timages/t_btn_stop.png");
const QString kPictureCancel = QStringLiteral(":/timages/t_btn_cancel.png");

const char *const kTeamIdleStyle =
    "QPushButton{border-radius:%1px;background-color: rgba(0,0,0,178);color: white; "
    "font-family: Microsoft YaHei;font-size:%2px;}";
const char *const kTeamContestStyle =
    "QPushButton{border-radius:25px;background-color: rgba(0,0,0,178);color: white; "
    "font-family: Microsoft YaHei;font-size:%1px;}";
const char *const kTeamAnsweredStyle =
    "QPushButton{border-radius:25px;background-color: rgba(0,186,124,255);color: "
    "white; font-family: Microsoft YaHei;font-size:%1px;}";

// A contest button: its picture and text colour, and the stop picture under the finger or pointer.
void setContestButtonLook(QPushButton *button, const QString &picture, const char *textColour)
{
    const QString style =
        QStringLiteral("QPushButton{border-image:url(%1);color:%2;font-family: Microsoft YaHei;"
                       "font-size:%3px;}"
                       "QPushButton:pressed,QPushButton:hover{border-image:url(%4);}");
    button->setStyleSheet(
        style.arg(picture, QLatin1String(textColour)).arg(scaledFontPixelSize(16)).arg(kPictureStop));
    // The four characters stay inside the circle of the picture (its inner 70 %).
    button->ensurePolished();
    const QSize circle(button->width() * 7 / 10, button->height() * 7 / 10);
    const int px = LabelFit::fittedPixelSize(button->font(), button->text(), circle, scaledFontPixelSize(16));
    button->setStyleSheet(style.arg(picture, QLatin1String(textColour)).arg(px).arg(kPictureStop));
}

QString competeToday()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

void competeWarning(QWidget *parent, const QString &text)
{
    AutoTimeoutMessageBox::warning(parent, kCompeteTitle, text, QMessageBox::Ok);
}

} // namespace

TGroupCompete::TGroupCompete(const FeatureServices &services, QWidget *parent)
    : QWidget(parent), mServices(services)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);

    mClockTimer = new QTimer(this);
    mClockTimer->setInterval(1000);
    connect(mClockTimer, &QTimer::timeout, this, &TGroupCompete::qtimeslot);

    buildLayout();

    connect(mServices.platform.classes(), &ClassDataApi::get_team_result, this,
            &TGroupCompete::onGetTeamResult);
    connect(mServices.platform.classes(), &ClassDataApi::get_team_compete_result, this,
            &TGroupCompete::onGetTeamCompeteResult);
    connect(mServices.platform.classes(), &ClassDataApi::upload_team_compete_scores_result, this,
            &TGroupCompete::onUploadTeamCompeteScoresResult);
    R2208Comunicator *station = &mServices.station;
    connect(station, &R2208Comunicator::answer_one, this, &TGroupCompete::onAnswerOne);
    connect(station, &R2208Comunicator::preempt_one, this, &TGroupCompete::onPreemptOne);

    const ClassContext *context = &mServices.classContext;
    mGroupId = context->classId;
    qInfo().noquote() << "TGroupCompete:mGroupId:" << mGroupId;
    mTeamRequestPending = true;
    mServices.platform.classes()->get_team(mGroupId, context->groupType());
}

TGroupOperate *TGroupCompete::operatePopup() const
{
    return mOperate;
}

TGroupStudentWindow *TGroupCompete::studentWindow() const
{
    return mStudentWindow;
}

TGroupCompete::~TGroupCompete()
{
    if (!mUploads.isEmpty() || mScoring.changed())
        qWarning() << "TGroupCompete: gone with team points the platform has not taken";
}

void TGroupCompete::buildLayout()
{
    resize(scaledInt(330), scaledInt(490));

    auto *bg = new ILabel(this);
    bg->setObjectName(QStringLiteral("bg"));
    bg->setGeometry(0, 0, width(), height());
    bg->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128); border-radius:10px"));

    auto *title = new ILabel(this);
    title->setObjectName(QStringLiteral("title"));
    title->setGeometry(scaledInt(5), 0, scaledInt(100), scaledInt(40));
    title->setText(kCompeteTitle);
    title->setStyleSheet(QStringLiteral("color: white; font-family: Microsoft YaHei;font-size:%1px;")
                             .arg(scaledFontPixelSize(16)));

    auto *close = new ILabel(this);
    close->setObjectName(QStringLiteral("close"));
    close->setGeometry(scaledInt(295), scaledInt(10), scaledInt(20), scaledInt(20));
    close->setPixmap(QPixmap(QStringLiteral(":/timages/t_ic_close.png"))
                         .scaled(close->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    connect(close, &ILabel::clicked, this, &TGroupCompete::onCloseClicked);

    const auto addLine = [this](const char *name, int y, const char *colour) {
        auto *line = new QLabel(this);
        line->setObjectName(QLatin1String(name));
        line->setGeometry(0, scaledInt(y), scaledInt(330), 1);
        line->setStyleSheet(QStringLiteral("background-color: %1;").arg(QLatin1String(colour)));
    };
    addLine("topLine", 40, "grey");
    addLine("teamLine", 158, "white");

    mTaskButton = new QPushButton(QStringLiteral("开始任务"), this);
    mTaskButton->setObjectName(QStringLiteral("taskButton"));
    mTaskButton->setGeometry(scaledInt(20), scaledInt(54), scaledInt(80), scaledInt(80));
    setContestButtonLook(mTaskButton, kPictureStart, "white");
    connect(mTaskButton, &QPushButton::clicked, this, &TGroupCompete::onBtnTaskClick);

    mBuzzerButton = new QPushButton(QStringLiteral("开始抢答"), this);
    mBuzzerButton->setObjectName(QStringLiteral("buzzerButton"));
    mBuzzerButton->setGeometry(scaledInt(230), scaledInt(54), scaledInt(80), scaledInt(80));
    setContestButtonLook(mBuzzerButton, kPicturePreempt, "black");
    connect(mBuzzerButton, &QPushButton::clicked, this, &TGroupCompete::onBtnResponseClick);

    mClockLabel = new QLabel(GroupCompeteScoring::clockText(0), this);
    mClockLabel->setObjectName(QStringLiteral("clock"));
    mClockLabel->setGeometry(scaledInt(100), scaledInt(60), scaledInt(130), scaledInt(40));
    mClockLabel->setAlignment(Qt::AlignCenter);
    mClockLabel->setStyleSheet(QStringLiteral("color: white; font-family: Microsoft YaHei;font-size:%1px;")
                                   .arg(scaledFontPixelSize(20)));

    auto *area = new TouchScrollArea(this);
    area->setObjectName(QStringLiteral("teamArea"));
    area->setGeometry(scaledInt(20), scaledInt(177), scaledInt(290), scaledInt(290));
    area->setFixedSize(scaledInt(290), scaledInt(290));
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setFrameShape(QFrame::NoFrame);
    area->setStyleSheet(QStringLiteral("QScrollArea{background: transparent;}"));
    area->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("teamContent"));
    content->setAttribute(Qt::WA_TranslucentBackground);
    content->setStyleSheet(QStringLiteral("#teamContent{background: transparent;}"));
    mTeamGrid = new QGridLayout(content);
    mTeamGrid->setContentsMargins(0, 0, 0, 0);
    mTeamGrid->setSpacing(10);
    mTeamGrid->setAlignment(Qt::AlignTop);
    area->setWidget(content);
    area->setWidgetResizable(true);
}

void TGroupCompete::setClockInterval(int ms)
{
    mClockTimer->setInterval(ms);
}

QString TGroupCompete::clockText() const
{
    return mClockLabel->text();
}

QPushButton *TGroupCompete::createGroupBtn(const QString &name, int index)
{
    auto *button = new QPushButton(name);
    button->setObjectName(QString::number(index));
    button->setMinimumSize(scaledInt(130), scaledInt(40));
    button->setMaximumSize(scaledInt(130), scaledInt(50));
    button->setStyleSheet(
        QString::fromLatin1(kTeamIdleStyle).arg(scaledInt(20)).arg(scaledFontPixelSize(16)));
    connect(button, &QPushButton::clicked, this, [this, index] {
        mCurrentTeamIndex = index;
        handleButton();
    });
    return button;
}

void TGroupCompete::setTeamButtonStyle(QPushButton *button, const char *style)
{
    button->setStyleSheet(QString::fromLatin1(style).arg(scaledFontPixelSize(16)));
}

// ---- Teams and points ---------------------------------------------------------------------------

void TGroupCompete::onGetTeamResult(int code, QString msg)
{
    if (!mTeamRequestPending) {
        qInfo() << "TGroupCompete: a team list it did not ask for, ignored";
        return;
    }
    mTeamRequestPending = false;
    if (code != 0) {
        competeWarning(this, QStringLiteral("获取小组数据失败:") + msg);
        return;
    }
    mScoring.setTeams(mServices.platform.classes()->current_team_data());
    const QList<Team> &teams = mScoring.teams();
    if (teams.isEmpty()) {
        competeWarning(this, QStringLiteral("该班级暂时没有分组信息！"));
        return;
    }
    for (int i = 0; i < teams.size(); ++i) {
        QPushButton *button = createGroupBtn(teams.at(i).name, i);
        mTeamButtons.append(button);
        mTeamGrid->addWidget(button, i / 2, i % 2);
    }
    mPointsRequestPending = true;
    mServices.platform.classes()->get_team_compete(
        mGroupId, QString::number(mServices.platform.timetable()->current_lesson()), competeToday());
}

void TGroupCompete::onGetTeamCompeteResult(int code, QString msg)
{
    if (!mPointsRequestPending) {
        // Another window's request: taking it would rebuild the records and lose unsent points.
        qInfo() << "TGroupCompete: team points it did not ask for, ignored";
        return;
    }
    mPointsRequestPending = false;
    if (code != 0) {
        competeWarning(this, QStringLiteral("获取小组积分失败:") + msg);
        return;
    }
    mScoring.rebuildRecords(mServices.platform.classes()->team_compete_results());
    mServices.teamScores.setData(mScoring.records());
    mServices.teamScores.expand();
}

// ---- Contests -----------------------------------------------------------------------------------

bool TGroupCompete::startContest(GroupCompeteScoring::Kind kind)
{
    // Both kinds run as a buzzer question on the station. A frame that did not go out starts
    // nothing: no clock, no points, no upload.
    if (!mServices.station.startPreempt()) {
        qWarning() << "TGroupCompete: the contest's start frame did not go out";
        AutoTimeoutMessageBox::information(this, QStringLiteral("提示"),
                                           QStringLiteral("数据基站连接已断开，正在重试，请稍候"),
                                           QMessageBox::Ok);
        return false;
    }
    mRunning = true;
    mTaskStatus = kind;
    mScoring.startContest(kind);
    Q_EMIT close_group_student_window();
    mSeconds = 0;
    mClockTimer->start();
    mClockLabel->setText(GroupCompeteScoring::clockText(0));
    for (QPushButton *button : qAsConst(mTeamButtons))
        setTeamButtonStyle(button, kTeamContestStyle);
    TextSpeaker::instance()->Speak(QStringLiteral("请开始答题"));
    qInfo() << "mTaskStatus:" << mTaskStatus;
    return true;
}

void TGroupCompete::stopClock()
{
    mClockTimer->stop();
    mTotalSeconds += mSeconds;
    mServices.station.endQuestion();
    mTaskStatus = 0;
    mRunning = false;
    mTaskButton->setText(QStringLiteral("开始任务"));
    setContestButtonLook(mTaskButton, kPictureStart, "white");
    mTaskButton->setEnabled(true);
    mBuzzerButton->setText(QStringLiteral("开始抢答"));
    setContestButtonLook(mBuzzerButton, kPicturePreempt, "black");
    mBuzzerButton->setEnabled(true);
}

void TGroupCompete::onBtnTaskClick()
{
    if (mRunning) {
        if (mTaskStatus == GroupCompeteScoring::Task)
            endTaskContest();
        return;
    }
    if (!startContest(GroupCompeteScoring::Task))
        return;
    setContestButtonLook(mTaskButton, kPictureStop, "white");
    mTaskButton->setText(QStringLiteral("结束任务"));
    mBuzzerButton->setEnabled(false);
    setContestButtonLook(mBuzzerButton, kPictureCancel, "black");
    uploadScores(UploadOnStart);
}

void TGroupCompete::onBtnResponseClick()
{
    if (mRunning) {
        if (mTaskStatus == GroupCompeteScoring::Buzzer)
            endBuzzerContest();
        return;
    }
    if (!startContest(GroupCompeteScoring::Buzzer))
        return;
    setContestButtonLook(mBuzzerButton, kPictureStop, "black");
    mBuzzerButton->setText(QStringLiteral("结束抢答"));
    setContestButtonLook(mTaskButton, kPictureCancel, "white");
    mTaskButton->setEnabled(false);
    uploadScores(UploadOnStart);
}

void TGroupCompete::endTaskContest()
{
    stopClock();
    if (mScoring.endTask())
        updatePanel();
    const QMap<int, int> &firsts = mScoring.taskFirstPressers();
    if (firsts.isEmpty())
        return;
    QList<Student> students;
    for (auto it = firsts.cbegin(); it != firsts.cend(); ++it) {
        Student student;
        if (mServices.studentData.findBySid(it.value(), student))
            students.append(student);
    }
    if (!students.isEmpty())
        openStudentWindow(students, 0);
}

void TGroupCompete::endBuzzerContest()
{
    stopClock();
    if (mScoring.endBuzzer())
        updatePanel();
}

void TGroupCompete::qtimeslot()
{
    ++mSeconds;
    mClockLabel->setText(GroupCompeteScoring::clockText(mSeconds));
}

void TGroupCompete::onPreemptOne(QString ctrlId, int time)
{
    qInfo().noquote() << "onPreemptOne: " << peerText(ctrlId);
    onAnswerOne(ctrlId, QString(), time);
}

void TGroupCompete::onAnswerOne(QString sid, QString answ, int time)
{
    Q_UNUSED(answ);
    const int student = CardIntake(mServices.studentData).studentOf(sid);
    if (student < 1)
        return;
    const int team = mScoring.teamIndexOfStudent(student);
    if (team < 0)
        return;
    if (team < mTeamButtons.size())
        setTeamButtonStyle(mTeamButtons.at(team), kTeamAnsweredStyle);
    const int running = mTaskStatus;
    const int earlier = mScoring.recordPress(team, student, time, GroupCompeteScoring::Kind(running));
    if (earlier >= 0)
        qInfo() << "has same groupid,last time :" << earlier;

    if (running == GroupCompeteScoring::Buzzer) {
        Student winner;
        if (mServices.studentData.findBySid(student, winner))
            openStudentWindow({winner}, 1);
        endBuzzerContest();
    } else if (running == GroupCompeteScoring::Task) {
        qInfo() << "mGroupTaskStudentIdMap count: " << mScoring.taskFirstPressers().size();
    }
}

void TGroupCompete::openStudentWindow(const QList<Student> &students, int mode)
{
    Q_EMIT close_group_student_window();
    auto *window = new TGroupStudentWindow(mServices, students, mode, nullptr);
    connect(this, &TGroupCompete::close_group_student_window, window, &QWidget::close);
    window->show();
    mStudentWindow = window;
}

void TGroupCompete::updatePanel()
{
    mServices.teamScores.updateData(mScoring.records(), QStringLiteral("manual"));
}

// ---- Judgements ---------------------------------------------------------------------------------

void TGroupCompete::handleButton()
{
    if (mCurrentTeamIndex < 0 || mCurrentTeamIndex >= mTeamButtons.size())
        return;
    QPushButton *button = mTeamButtons.at(mCurrentTeamIndex);
    const TeamInfo *record = mScoring.recordOfTeam(mCurrentTeamIndex);
    const int score = record ? record->currentScore : 0;
    const bool offered = mScoring.judgementOffered(mCurrentTeamIndex, mRunning);

    auto *popup = new TGroupOperate(nullptr, *mServices.platform.badges(), button->text(), offered, score);
    connect(popup, &TGroupOperate::onWrongSignal, this, &TGroupCompete::handleSignalWrong);
    connect(popup, &TGroupOperate::onRightSignal, this, &TGroupCompete::handleSignalRight);
    connect(popup, &TGroupOperate::onDissSignal, this, &TGroupCompete::handleSignalDiss);
    connect(popup, &TGroupOperate::onPraiseSignal, this, &TGroupCompete::handleSignalPraise);
    popup->show();
    // Under the button, from its middle; moved left by the button's width where it would pass the
    // window's right edge.
    const QPoint inWindow = button->mapTo(this, QPoint(button->width() / 2, button->height()));
    int x = geometry().left() + inWindow.x();
    if (x + popup->width() > geometry().right())
        x -= button->width();
    popup->move(x, geometry().top() + inWindow.y());
    mOperate = popup;
}

void TGroupCompete::handleSignalWrong()
{
    qInfo() << "handleSignalWrong" << mCurrentTeamIndex;
    if (mScoring.judgeWrong(mCurrentTeamIndex))
        updatePanel();
}

void TGroupCompete::handleSignalRight()
{
    qInfo() << "handleSignalRight" << mCurrentTeamIndex;
    if (mScoring.judgeRight(mCurrentTeamIndex))
        updatePanel();
}

void TGroupCompete::handleSignalDiss()
{
    qInfo() << "handleSignalDiss" << mCurrentTeamIndex;
    if (mScoring.criticise(mCurrentTeamIndex))
        updatePanel();
}

void TGroupCompete::handleSignalPraise()
{
    qInfo() << "handleSignalPraise" << mCurrentTeamIndex;
    if (mScoring.praise(mCurrentTeamIndex))
        updatePanel();
}

// ---- Uploads and closing ------------------------------------------------------------------------

void TGroupCompete::uploadScores(int reason)
{
    PendingUpload upload;
    if (!mScoring.takeUpload(&upload.carried)) {
        qInfo() << "mTeamInfoChanged false";
        return;
    }
    upload.reason = reason;
    mUploadReason = reason;
    mUploads.append(upload);
    mServices.platform.classes()->upload_team_compete_scores(
        mGroupId, QString::number(mServices.platform.timetable()->current_lesson()),
        mServices.platform.timetable()->current_course(), competeToday(), QString::number(mTotalSeconds),
        mScoring.records());
}

void TGroupCompete::onUploadTeamCompeteScoresResult(int code, QString msg, int taskId)
{
    Q_UNUSED(taskId);
    if (mUploads.isEmpty()) {
        qInfo() << "TGroupCompete: an upload result it did not ask for, ignored";
        return;
    }
    // Replies come in the order the uploads went out.
    const PendingUpload upload = mUploads.takeFirst();
    if (code != 0) {
        // The points stay pending and count as changed: the next upload sends them again.
        mScoring.uploadFailed();
        if (mClosing) {
            mClosing = false;
            show();
            raise();
        }
        competeWarning(this, QStringLiteral("上传小组积分失败:") + msg);
        return;
    }
    qInfo() << "onUploadTeamCompeteScoresResult: " << code << "reason" << upload.reason;
    mScoring.uploadSucceeded(upload.carried);
    finishCloseIfDone();
}

void TGroupCompete::onCloseClicked()
{
    if (mClosing)
        return;
    if (mTaskStatus != 0) {
        // The contest ends unscored.
        stopClock();
    }
    uploadScores(UploadOnClose);
    mClosing = true;
    if (mOperate)
        mOperate->close();
    hide();
    Q_EMIT close_group_student_window();
    finishCloseIfDone();
}

void TGroupCompete::finishCloseIfDone()
{
    if (!mClosing || !mUploads.isEmpty() || mScoring.changed())
        return;
    mMayClose = true;
    deleteLater();
}

void TGroupCompete::closeEvent(QCloseEvent *event)
{
    if (mMayClose) {
        event->accept();
        return;
    }
    event->ignore();
    onCloseClicked();
}
