#include "activities/tattencewindow.h"

#include "foundation/autotimeoutmessagebox.h"
#include "foundation/colorprogressbar.h"
#include "foundation/compositorshape.h"
#include "foundation/ilabel.h"
#include "foundation/keyboarduse.h"
#include "foundation/progressbar.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "quiz/resultlistwindow.h"
#include "shell/stationrefusal.h"
#include "station/r2208comunicator.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>

namespace {

const QString kAttenceGreyStyle =
    QStringLiteral("QLabel { color: #f0f0f0; font-family: Microsoft YaHei;font-size:%1px; "
                   "qproperty-alignment:'AlignCenter'; }");
const QString kAttenceGreenStyle =
    QStringLiteral("QLabel { color: #a4fa03; font-family: Microsoft YaHei;font-size:%1px; "
                   "qproperty-alignment:'AlignCenter';}");
const QString kAttenceRedStyle = QStringLiteral("QLabel { color: #e20018; font-family: Microsoft "
                                                "YaHei;font-size:%1px; qproperty-alignment:'AlignCenter';}");

ILabel *attenceLabel(QWidget *parent, const QString &style, int x, int y, const QString &text = QString())
{
    auto *label = new ILabel(parent);
    label->setGeometry(scaledInt(x), scaledInt(y), scaledInt(80), scaledInt(30));
    label->setStyleSheet(style.arg(scaledFontPixelSize(20)));
    label->setText(text);
    return label;
}

} // namespace

TAttenceWindow::TAttenceWindow(const FeatureServices &services, QWidget *parent)
    : QWidget(parent), mServices(services), mFlow(services.station, services.studentData)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(scaledInt(330), scaledInt(330));

    auto *bg = new QLabel(this);
    bg->setObjectName(QStringLiteral("bg"));
    bg->setGeometry(0, 0, scaledInt(330), scaledInt(330));
    bg->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128); border-radius:10px"));
    CompositorShape::keepCutToPanel(this, bg, 10);

    auto *title = new QLabel(QStringLiteral("课堂考勤"), this);
    title->setGeometry(scaledInt(5), 0, scaledInt(100), scaledInt(40));
    title->setStyleSheet(
        QStringLiteral("QLabel { color: white; font-family: Microsoft YaHei;font-size:%1px; }")
            .arg(scaledFontPixelSize(16)));

    auto *close = new ILabel(this);
    close->setObjectName(QStringLiteral("close"));
    KeyboardUse::markCancel(close);
    close->setGeometry(scaledInt(295), scaledInt(10), scaledInt(20), scaledInt(20));
    close->setPixmap(QPixmap(QStringLiteral(":/timages/t_ic_close.png")));
    close->setScaledContents(true);
    connect(close, &ILabel::clicked, this, &TAttenceWindow::onCloseClicked);

    auto *line = new QLabel(this);
    line->setGeometry(0, scaledInt(40), scaledInt(330), 1);
    line->setStyleSheet(QStringLiteral("QLabel { background: white }"));

    auto *content = new QWidget(this);
    content->setGeometry(0, scaledInt(85), scaledInt(330), scaledInt(245));

    const int rosterSize = mServices.studentData.students.size();
    mRing = new ColorProgressBar(content);
    mRing->setGeometry(scaledInt(80), 0, scaledInt(150), scaledInt(150));
    mRing->setMaximum(rosterSize);

    mBusyIndicator = new ProgressBar(content);
    mBusyIndicator->setGeometry(scaledInt(135), scaledInt(110) / 2, scaledInt(40), scaledInt(40));
    mBusyIndicator->setPixmap(
        QPixmap(QStringLiteral(":/images/loading.png"))
            .scaled(scaledInt(40), scaledInt(40), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    mBusyIndicator->hide();

    mStartButton = new QPushButton(QStringLiteral("开始"), content);
    mStartButton->setObjectName(QStringLiteral("start"));
    mStartButton->setGeometry(scaledInt(125), scaledInt(90) / 2, scaledInt(60), scaledInt(60));
    mStartButton->setStyleSheet(
        QStringLiteral(
            "QPushButton { border-image: url(:/timages/t_btn_start.png); color: white; font-family: "
            "Microsoft YaHei;font-size:%1px; } QPushButton:pressed { border-image: "
            "url(:/timages/t_btn_stop.png) }")
            .arg(scaledFontPixelSize(16)));
    connect(mStartButton, &QPushButton::clicked, this, &TAttenceWindow::onBtnStartClick);

    attenceLabel(content, kAttenceGreyStyle, 35, 170, QStringLiteral("应到"));
    mExpectedLabel = attenceLabel(content, kAttenceGreyStyle, 35, 200);
    mExpectedLabel->setObjectName(QStringLiteral("expected"));
    setCountText(mExpectedLabel, rosterSize);

    ILabel *atHere = attenceLabel(content, kAttenceGreenStyle, 125, 170, QStringLiteral("实到"));
    atHere->setObjectName(QStringLiteral("atHere"));
    connect(atHere, &ILabel::clicked, this, &TAttenceWindow::onAtHereClicked);
    mPresentLabel = attenceLabel(content, kAttenceGreenStyle, 125, 200);
    mPresentLabel->setObjectName(QStringLiteral("present"));
    setCountText(mPresentLabel, 0);
    connect(mPresentLabel, &ILabel::clicked, this, &TAttenceWindow::onAtHereClicked);

    ILabel *notAtHere = attenceLabel(content, kAttenceRedStyle, 215, 170, QStringLiteral("未到"));
    notAtHere->setObjectName(QStringLiteral("notAtHere"));
    notAtHere->hide();
    connect(notAtHere, &ILabel::clicked, this, &TAttenceWindow::onNotAtHereClicked);
    mAbsentLabel = attenceLabel(content, kAttenceRedStyle, 215, 200);
    mAbsentLabel->setObjectName(QStringLiteral("absent"));
    mAbsentLabel->hide();
    connect(mAbsentLabel, &ILabel::clicked, this, &TAttenceWindow::onNotAtHereClicked);

    connect(&mFlow, &AttendanceFlow::present_changed, this, [this](int present) {
        setCountText(mPresentLabel, present);
        mRing->setValue(present);
    });
    connect(&mFlow, &AttendanceFlow::ended, this, [this] {
        endRun();
        showAbsentResult();
    });
    connect(&mFlow, &AttendanceFlow::failed, this, &TAttenceWindow::onRunFailed);
    connect(&mFlow, &AttendanceFlow::station_lost, this, &TAttenceWindow::onStationLost);
}

TAttenceWindow::~TAttenceWindow()
{
    // The panel closes the window without its close icon: the lists go with it either way.
    Q_EMIT close_student_window();
}

void TAttenceWindow::setRunInterval(int ms)
{
    mFlow.setRunInterval(ms);
}

void TAttenceWindow::setCountText(QLabel *label, int n)
{
    label->setText(QStringLiteral("%1人").arg(n));
}

void TAttenceWindow::onCloseClicked()
{
    Q_EMIT close_student_window();
    close();
}

void TAttenceWindow::onBtnStartClick()
{
    if (StationRefusal::shown(this, mFlow.start()))
        return;
    mStartButton->hide();
    if (QWidget *caption = findChild<QWidget *>(QStringLiteral("notAtHere")))
        caption->hide();
    mAbsentLabel->hide();
    setCountText(mPresentLabel, 0);
    mBusyIndicator->show();
    mBusyIndicator->start();
    mRing->setValue(0);
    Q_EMIT close_student_window();
}

void TAttenceWindow::endRun()
{
    mStartButton->show();
    mBusyIndicator->hide();
    mBusyIndicator->stop();
}

void TAttenceWindow::onRunFailed(const QString &error)
{
    endRun();
    AutoTimeoutMessageBox::critical(this, QStringLiteral("考勤失败"),
                                    QStringLiteral("考勤失败，原因：") + error);
}

void TAttenceWindow::onStationLost()
{
    // The run has ended before the box: the box waits for the teacher.
    endRun();
    AutoTimeoutMessageBox::warning(this, QStringLiteral("提示"),
                                   QStringLiteral("数据基站连接已断开，本次考勤失败"));
}

void TAttenceWindow::showAbsentResult()
{
    // Counted from the lists, so the number always matches the list behind it.
    setCountText(mAbsentLabel, mFlow.absentStudents().size());
    mAbsentLabel->show();
    if (QWidget *caption = findChild<QWidget *>(QStringLiteral("notAtHere")))
        caption->show();
}

void TAttenceWindow::onAtHereClicked()
{
    showList(QStringLiteral("实到"), mFlow.presentStudents());
}

void TAttenceWindow::onNotAtHereClicked()
{
    showList(QStringLiteral("未到"), mFlow.absentStudents());
}

void TAttenceWindow::showList(const QString &title, const QList<Student> &students)
{
    Q_EMIT close_student_window();
    auto *list = new ResultListWindow(mServices.studentData, true, nullptr);
    connect(this, &TAttenceWindow::close_student_window, list, &QWidget::close);
    list->setStudents(title, students);
    list->showAnimation();
}
