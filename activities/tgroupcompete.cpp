#include "activities/tgroupcompete.h"

#include "activities/tgroupoperate.h"
#include "activities/tgroupstudentwindow.h"
#include "cloud/platmgr.h"
#include "cloud/teaminfo.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/compositorshape.h"
#include "foundation/ilabel.h"
#include "foundation/keyboarduse.h"
#include "foundation/labelfit.h"
#include "foundation/scale.h"
#include "foundation/textspeaker.h"
#include "foundation/touchscrollarea.h"
#include "shell/stationrefusal.h"

#include <QCloseEvent>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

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
    const QString style = QStringLiteral(
        "QPushButton{border-image:url(%1);color:%2;font-family: Microsoft YaHei;" // own picture
        "font-size:%3px;}"
        "QPushButton:pressed,QPushButton:hover{border-image:url(%4);}"); // own picture
    button->setStyleSheet(
        style.arg(picture, QLatin1String(textColour)).arg(scaledFontPixelSize(16)).arg(kPictureStop));
    // The four characters stay inside the circle of the picture (its inner 70 %).
    button->ensurePolished();
    const QSize circle(button->width() * 7 / 10, button->height() * 7 / 10);
    const int px = LabelFit::fittedPixelSize(button->font(), button->text(), circle, scaledFontPixelSize(16));
    button->setStyleSheet(style.arg(picture, QLatin1String(textColour)).arg(px).arg(kPictureStop));
}

void competeWarning(QWidget *parent, const QString &text)
{
    AutoTimeoutMessageBox::warning(parent, kCompeteTitle, text, QMessageBox::Ok);
}

} // namespace

TGroupCompete::TGroupCompete(const FeatureServices &services, QWidget *parent)
    : QWidget(parent), mServices(services), mFlow(services)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);

    buildLayout();

    connect(&mFlow, &GroupCompeteFlow::teams_loaded, this, &TGroupCompete::showTeams);
    connect(&mFlow, &GroupCompeteFlow::warning, this,
            [this](const QString &text) { competeWarning(this, text); });
    connect(&mFlow, &GroupCompeteFlow::clock_changed, this,
            [this](int seconds) { mClockLabel->setText(GroupCompeteScoring::clockText(seconds)); });
    connect(&mFlow, &GroupCompeteFlow::team_pressed, this, [this](int team) {
        if (team < mTeamButtons.size())
            setTeamButtonStyle(mTeamButtons.at(team), kTeamAnsweredStyle);
    });
    connect(&mFlow, &GroupCompeteFlow::contest_ended, this, &TGroupCompete::showContestEnded);
    connect(&mFlow, &GroupCompeteFlow::close_taken_back, this, [this] {
        show();
        raise();
    });
    connect(&mFlow, &GroupCompeteFlow::done, this, &TGroupCompete::finishClose);
    mFlow.load();
}

TGroupOperate *TGroupCompete::operatePopup() const
{
    return mOperate;
}

void TGroupCompete::buildLayout()
{
    resize(scaledInt(330), scaledInt(490));

    auto *bg = new ILabel(this);
    bg->setObjectName(QStringLiteral("bg"));
    bg->setGeometry(0, 0, width(), height());
    bg->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128); border-radius:10px"));
    CompositorShape::keepCutToPanel(this, bg, 10);

    auto *title = new ILabel(this);
    title->setObjectName(QStringLiteral("title"));
    title->setGeometry(scaledInt(5), 0, scaledInt(100), scaledInt(40));
    title->setText(kCompeteTitle);
    title->setStyleSheet(QStringLiteral("color: white; font-family: Microsoft YaHei;font-size:%1px;")
                             .arg(scaledFontPixelSize(16)));

    auto *close = new ILabel(this);
    close->setObjectName(QStringLiteral("close"));
    KeyboardUse::markCancel(close);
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
    mFlow.setClockInterval(ms);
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

// ---- Teams and contests -------------------------------------------------------------------------

void TGroupCompete::showTeams()
{
    const QList<Team> &teams = mFlow.scoring().teams();
    for (int i = 0; i < teams.size(); ++i) {
        QPushButton *button = createGroupBtn(teams.at(i).name, i);
        mTeamButtons.append(button);
        mTeamGrid->addWidget(button, i / 2, i % 2);
    }
}

bool TGroupCompete::startContest(GroupCompeteScoring::Kind kind)
{
    if (StationRefusal::shown(this, mFlow.start(kind)))
        return false;
    Q_EMIT close_group_student_window();
    for (QPushButton *button : qAsConst(mTeamButtons))
        setTeamButtonStyle(button, kTeamContestStyle);
    TextSpeaker::instance()->Speak(QStringLiteral("请开始答题"));
    return true;
}

void TGroupCompete::onBtnTaskClick()
{
    if (mFlow.running()) {
        if (mFlow.taskStatus() == GroupCompeteScoring::Task)
            mFlow.endContest();
        return;
    }
    if (!startContest(GroupCompeteScoring::Task))
        return;
    setContestButtonLook(mTaskButton, kPictureStop, "white");
    mTaskButton->setText(QStringLiteral("结束任务"));
    mBuzzerButton->setEnabled(false);
    setContestButtonLook(mBuzzerButton, kPictureCancel, "black");
}

void TGroupCompete::onBtnResponseClick()
{
    if (mFlow.running()) {
        if (mFlow.taskStatus() == GroupCompeteScoring::Buzzer)
            mFlow.endContest();
        return;
    }
    if (!startContest(GroupCompeteScoring::Buzzer))
        return;
    setContestButtonLook(mBuzzerButton, kPictureStop, "black");
    mBuzzerButton->setText(QStringLiteral("结束抢答"));
    setContestButtonLook(mTaskButton, kPictureCancel, "white");
    mTaskButton->setEnabled(false);
}

void TGroupCompete::showContestEnded(GroupCompeteScoring::Kind kind, const QList<Student> &firsts)
{
    mTaskButton->setText(QStringLiteral("开始任务"));
    setContestButtonLook(mTaskButton, kPictureStart, "white");
    mTaskButton->setEnabled(true);
    mBuzzerButton->setText(QStringLiteral("开始抢答"));
    setContestButtonLook(mBuzzerButton, kPicturePreempt, "black");
    mBuzzerButton->setEnabled(true);
    // The task's first pressers, or the buzzer's winner.
    if (!firsts.isEmpty())
        openStudentWindow(firsts, kind == GroupCompeteScoring::Buzzer ? 1 : 0);
}

void TGroupCompete::qtimeslot()
{
    mFlow.tick();
}

void TGroupCompete::openStudentWindow(const QList<Student> &students, int mode)
{
    Q_EMIT close_group_student_window();
    auto *window = new TGroupStudentWindow(mServices, students, mode, nullptr);
    connect(this, &TGroupCompete::close_group_student_window, window, &QWidget::close);
    window->show();
    mStudentWindow = window;
}

// ---- Judgements ---------------------------------------------------------------------------------

void TGroupCompete::handleButton()
{
    if (mCurrentTeamIndex < 0 || mCurrentTeamIndex >= mTeamButtons.size())
        return;
    QPushButton *button = mTeamButtons.at(mCurrentTeamIndex);
    const TeamInfo *record = mFlow.scoring().recordOfTeam(mCurrentTeamIndex);
    const int score = record ? record->currentScore : 0;
    const bool offered = mFlow.scoring().judgementOffered(mCurrentTeamIndex, mFlow.running());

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
    mFlow.judgeWrong(mCurrentTeamIndex);
}

void TGroupCompete::handleSignalRight()
{
    mFlow.judgeRight(mCurrentTeamIndex);
}

void TGroupCompete::handleSignalDiss()
{
    mFlow.criticise(mCurrentTeamIndex);
}

void TGroupCompete::handleSignalPraise()
{
    mFlow.praise(mCurrentTeamIndex);
}

// ---- Closing ------------------------------------------------------------------------------------

void TGroupCompete::onCloseClicked()
{
    if (!mFlow.close())
        return;
    if (mOperate)
        mOperate->close();
    hide();
    Q_EMIT close_group_student_window();
    if (mFlow.isDone())
        finishClose();
}

void TGroupCompete::finishClose()
{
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
