/*
 * Builds the election window and drives it through setup, running and ended. The picker supplies
 * the candidates, who go to the flow for their letters and to the candidate widget for display;
 * the flow's signals then feed the voter count and the votes. One button moves the state on, and a
 * start takes effect only if the station round began. The title bubble and the picker are held by
 * guarded pointers, so they can be deleted on their own without leaving a dangling pointer here.
 */
#include "activities/electwindow.h"

#include "activities/candidatewidget.h"
#include "activities/commonelectwidget.h"
#include "activities/electitemsfile.h"
#include "foundation/labelfit.h"
#include "foundation/mymenu.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "roster/studentmainwindow.h"
#include "shell/stationrefusal.h"
#include "station/basedevice.h"
#include "station/r2208comunicator.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kElectPanelWidth = 750;
constexpr int kElectPanelHeight = 850;

QString electLabelStyle(const char *colour, int px, bool bold = false)
{
    // The bold word brings its own trailing blank, so the font rule stays well formed with or
    // without it.
    return QStringLiteral("QLabel { font: %1%2px Microsoft Yahei; color: %3;}")
        .arg(bold ? QStringLiteral("bold ") : QString())
        .arg(scaledFontPixelSize(px))
        .arg(QLatin1String(colour));
}

QLabel *electLabel(QWidget *parent, const QString &text, const QRect &designRect, const QString &style)
{
    // The parent owns the label, so callers that need no later access may ignore the returned
    // pointer.
    auto *label = new QLabel(text, parent);
    label->setGeometry(scaledRect(designRect));
    label->setStyleSheet(style);
    return label;
}

} // namespace

ElectWindow::ElectWindow(const FeatureServices &services, QWidget *parent)
    : ShadowWindow(parent), mServices(services), mFlow(services.station, services.studentData)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ElectWindow"));
    // The form must be built before the connections below: until then mCandidateWidget is null and
    // connecting to it would fail.
    buildForm();
    connect(&mFlow, &ElectFlow::voters_changed, this,
            [this](int voters) { mCountLabel->setText(QString::number(voters)); });
    connect(&mFlow, &ElectFlow::votes_changed, mCandidateWidget, &CandidateWidget::setVotes);
    connect(&mServices.station, &R2208Comunicator::connect_state_changed, this, [this](int state) {
        // This handler only tells the teacher and leaves mState alone, so the round is still ended
        // with the button and its votes stay.
        if (state == BaseDevice::Disconnected && mFlow.isRunning())
            StationRefusal::lostWhileRunning(this, QStringLiteral("本次选举"), mFlow.tally().voterCount(),
                                             QStringLiteral("投票"));
    });
}

ElectWindow::~ElectWindow()
{
    // The bubble is created without a parent, so Qt does not take it down together with this
    // window.
    if (mCommonMenu)
        mCommonMenu->close();
}

MyMenu *ElectWindow::commonElectMenu() const
{
    // Gives null once the bubble has been deleted, because the guarded pointer clears itself.
    return mCommonMenu.data();
}

StudentMainWindow *ElectWindow::candidatePicker() const
{
    return mPicker.data();
}

void ElectWindow::buildForm()
{
    QWidget *panel = mPanel;
    // The 20 pixels are added after scaling, so they stay the same at every scale.
    resize(scaledInt(kElectPanelWidth) + 20, scaledInt(kElectPanelHeight) + 20);

    auto *bar = new RoundTitleBar(panel);
    bar->setObjectName(QStringLiteral("title_bar"));
    bar->setTitle(QStringLiteral("选举评优"));
    bar->setDraggable(true);
    bar->setGeometry(scaledRect(QRect(0, 0, kElectPanelWidth, 50)));
    connect(bar, &RoundTitleBar::close_clicked, this, &QWidget::close);

    electLabel(panel, QStringLiteral("评选项"), QRect(70, 100, 100, 60), electLabelStyle("#333333", 24));

    mTitleEdit = new QLineEdit(panel);
    mTitleEdit->setObjectName(QStringLiteral("title_edit"));
    mTitleEdit->setGeometry(scaledRect(QRect(170, 100, 400, 60)));
    mTitleEdit->setPlaceholderText(QStringLiteral("请输入或选择评选项"));
    // The right padding keeps long titles clear of the arrow button that sits on the field.
    mTitleEdit->setStyleSheet(QStringLiteral("QLineEdit { font: %1px \"Microsoft Yahei\"; color: #333333; "
                                             "border: 2px solid #CCCCCC; border-radius: 12px; "
                                             "padding-left: 10px; padding-right: %2px; }")
                                  .arg(scaledFontPixelSize(24))
                                  .arg(scaledInt(570 - 500)));

    auto *separator = new QLabel(panel);
    // The line stands at design x 500 inside the field, which ends at 170 + 400 = 570. The field's
    // right padding is the difference, 70, so a change to one of these numbers needs the others
    // changed too.
    separator->setGeometry(scaledInt(500), scaledInt(111), 2, scaledInt(38));
    separator->setStyleSheet(QStringLiteral("QLabel { background-color: #cccccc; }"));

    auto *common = new QPushButton(panel);
    // showCommonElect() finds the button again by this name and does nothing if it is not found.
    common->setObjectName(QStringLiteral("btnCommonElect"));
    common->setGeometry(scaledRect(QRect(515, 111, 39, 38)));
    common->setStyleSheet(QStringLiteral("border:none"));
    common->setIcon(QIcon(QStringLiteral(":/images/arrow_more.png")));
    common->setIconSize(scaledSize(QSize(20, 16)));
    connect(common, &QPushButton::clicked, this, &ElectWindow::showCommonElect);

    electLabel(panel, QStringLiteral("候选人"), QRect(70, 190, 100, 60),
               QStringLiteral("QLabel { alignment: center; font: %1px Microsoft Yahei; color: #333333;}")
                   .arg(scaledFontPixelSize(24)));
    electLabel(panel, QStringLiteral("(最多选择6人)"), QRect(170, 190, 170, 60),
               QStringLiteral("QLabel { alignment: center; font: %1px Microsoft Yahei; color: #cccccc;}")
                   .arg(scaledFontPixelSize(24)));

    mAddCandidateButton = new QPushButton(panel);
    mAddCandidateButton->setObjectName(QStringLiteral("btnAddCandidate"));
    mAddCandidateButton->setGeometry(scaledRect(QRect(340, 190, 60, 60)));
    mAddCandidateButton->setStyleSheet(QStringLiteral("border:none"));
    mAddCandidateButton->setIcon(QIcon(QStringLiteral(":/timages/ic_add_candidate.png")));
    mAddCandidateButton->setIconSize(scaledSize(QSize(60, 60)));
    connect(mAddCandidateButton, &QPushButton::clicked, this, &ElectWindow::onBtnAddCandidateClicked);

    mCountPanel = new QWidget(panel);
    mCountPanel->setObjectName(QStringLiteral("count_panel"));
    mCountPanel->setGeometry(scaledRect(QRect(405, 170, 450, 80)));
    // The caption's box is as wide as its five characters at the design size: a font whose colon
    // runs wider is set smaller.
    LabelFit::setFittedText(
        electLabel(mCountPanel, QString(), QRect(0, 20, 120, 60), QString()), QStringLiteral("投票人数："),
        QStringLiteral("QLabel { font: %1px Microsoft Yahei; color: #00BA7C;}"), scaledFontPixelSize(24));
    mCountLabel = electLabel(mCountPanel, QStringLiteral("0"), QRect(120, 20, 80, 60),
                             electLabelStyle("#00BA7C", 40, true));
    // Shown at the first successful start and not hidden again, so the number of voters can still
    // be read beside the result.
    mCountPanel->hide();

    mCandidateWidget = new CandidateWidget(mServices.studentData.students.size(), panel);
    mCandidateWidget->setObjectName(QStringLiteral("candidate_widget"));
    mCandidateWidget->setGeometry(scaledRect(QRect(0, 280, kElectPanelWidth, 400)));

    mElectButton = new QPushButton(QStringLiteral("开始选举"), panel);
    mElectButton->setObjectName(QStringLiteral("btnElect"));
    mElectButton->setGeometry(scaledRect(QRect(210, 710, 280, 60)));
    // The radius is 30 only until the first successful start; the running and ended looks use 20.
    setElectButtonStyle(true, scaledInt(30));
    // Stays hidden until the picker has delivered a selection; onStudentsSelected() shows it.
    mElectButton->hide();
    connect(mElectButton, &QPushButton::clicked, this, &ElectWindow::onBtnElectClicked);
}

void ElectWindow::setElectButtonStyle(bool green, int radius)
{
    // The green pair goes with starting and restarting, the red pair with ending. The grey rule is
    // what shows while lockElectButton() has the button disabled.
    mElectButton->setStyleSheet(
        QStringLiteral("QPushButton { color: white; font: %1px \"Microsoft YaHei\"; background-color: %2; "
                       "border-radius: %3px; }"
                       "QPushButton:pressed { background-color: %4; }"
                       "QPushButton:disabled { background-color: #cccccc; }")
            .arg(scaledFontPixelSize(18))
            .arg(QLatin1String(green ? "#00BA7C" : "#FF563F"))
            .arg(radius)
            .arg(QLatin1String(green ? "#00FF7C" : "#FF763F")));
}

void ElectWindow::lockElectButton()
{
    mElectButton->setEnabled(false);
    // This window is the timer's receiver, so if it is closed within the lock time the call is
    // dropped and does not reach a deleted object.
    QTimer::singleShot(kButtonLockMs, this, &ElectWindow::enableButton);
}

void ElectWindow::enableButton()
{
    mElectButton->setEnabled(true);
}

void ElectWindow::onBtnAddCandidateClicked()
{
    // One picker at a time: a second press brings the open one to the front. Once that picker is
    // deleted the pointer is null and a new one is made.
    if (mPicker) {
        mPicker->raise();
        mPicker->activateWindow();
        return;
    }
    auto *picker =
        new StudentMainWindow(mServices, 1, QStringLiteral("添加候选人"), mCandidates, nullptr, nullptr);
    picker->setWindowModality(Qt::WindowModal);
    connect(picker, &StudentMainWindow::students_selected, this, &ElectWindow::onStudentsSelected);
    mPicker = picker;
    picker->show();
}

void ElectWindow::onStudentsSelected(QList<Student> students)
{
    mCandidates = students;
    // The flow and the widget get the same list in the same order, since letters follow from
    // position: the third student is C.
    mFlow.setCandidates(mCandidates);
    mCandidateWidget->setCandidates(mCandidates);
    mElectButton->show();
}

void ElectWindow::onBtnElectClicked()
{
    // Running leads to Ended; both Setup and Ended fall through to the start below.
    if (mState == Running) {
        mState = Ended;
        mElectButton->setText(QStringLiteral("重新选举"));
        setElectButtonStyle(true, scaledInt(20));
        mCandidateWidget->setMode(CandidateWidget::Result);
        // The result stands whether or not the station heard the end.
        mFlow.end();
        // Without the lock, a quick second press would start a new round and wipe the votes behind
        // the result just shown.
        lockElectButton();
        mAddCandidateButton->show();
        return;
    }

    // Nothing changes until the start frame went out: a round the station never began must not
    // look as if it were running.
    if (StationRefusal::shown(this, mFlow.start()))
        return;
    // A restart takes the widget through Setup before Running; a first start goes straight to
    // Running.
    if (mState == Ended)
        mCandidateWidget->setMode(CandidateWidget::Setup);
    mState = Running;
    mElectButton->setText(QStringLiteral("结束选举"));
    setElectButtonStyle(false, scaledInt(20));
    mCountPanel->show();
    // Hidden while votes come in: a new selection would deal the letters afresh, and answers
    // already given would then point to other students.
    mAddCandidateButton->hide();
    mCandidateWidget->setMode(CandidateWidget::Running);
    // start() clears the votes without sending voters_changed, so the number is set back by hand.
    mCountLabel->setText(QStringLiteral("0"));
    // Here the lock keeps a double press from ending the round as soon as it has begun.
    lockElectButton();
}

void ElectWindow::showCommonElect()
{
    auto *anchor = findChild<QPushButton *>(QStringLiteral("btnCommonElect"));
    if (!anchor)
        return;
    // An earlier bubble is closed first, because mCommonMenu can follow only one.
    if (mCommonMenu)
        mCommonMenu->close();

    auto *chooser = new CommonElectWidget;
    chooser->setCurrentText(mTitleEdit->text());
    const ElectItemsFile::Content content = ElectItemsFile::read(ElectItemsFile::defaultPath());
    chooser->setGroups(content.groups);

    auto *menu = new MyMenu;
    menu->setObjectName(QStringLiteral("common_elect_menu"));
    menu->setArrowSize(scaledInt(16), scaledInt(10));
    menu->setContentWidget(chooser);
    connect(chooser, &CommonElectWidget::selected, mTitleEdit, &QLineEdit::setText);
    // Slots run in the order they were connected, so the title reaches the field before the bubble
    // closes.
    connect(chooser, &CommonElectWidget::selected, menu, &QWidget::close);

    // The largest category sets the height, so the size need not change when another category is
    // chosen. At scale 1 with 8 rows the chooser is 350 by 400 and the menu 380 by 440.
    const int rows = content.maxItems;
    chooser->setFixedSize(scaledInt(350), scaledInt(50) * rows);
    menu->setFixedSize(scaledInt(350) + 30, scaledInt(10) + scaledInt(50) * rows + 30);

    const QPoint centre = anchor->mapToGlobal(anchor->rect().center());
    const int bottom = anchor->mapToGlobal(anchor->rect().bottomLeft()).y();
    const int x = centre.x() - scaledInt(350) / 2;
    // Comes to half the content width less half the arrow's: at scale 1 with the button's centre
    // at 600, x is 425 and the arrow position 600 - 8 - 425 = 167.
    menu->setArrowPosition(centre.x() - scaledInt(16) / 2 - x);
    menu->move(x, bottom - scaledInt(10));
    mCommonMenu = menu;
    menu->show();
}
