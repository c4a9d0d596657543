#include "shell/tclassselectwindow.h"

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "cloud/replycode.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "foundation/compositorshape.h"
#include "foundation/progressbar.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "foundation/touchscrollarea.h"
#include "shell/classitem.h"
#include "shell/pcclass.h"

#include <QDebug>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

namespace {

// The stages a class may be taught in besides a configured class: the platform's special classes.
bool isSpecialClassStage(int eduCatalog)
{
    return eduCatalog == 15 || eduCatalog == 16 || eduCatalog == 2;
}

constexpr int kRegularClassStage = 13;

} // namespace

TClassSelectWindow::TClassSelectWindow(const FeatureServices &services, int maxHeight, QWidget *parent)
    : QWidget(parent), mServices(services), mLoad(services)
{
    setObjectName(QStringLiteral("TClassSelectWindow"));
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    mPlatMgr = &mServices.platform;

    auto *background = new QWidget(this);
    background->setObjectName(QStringLiteral("bg"));
    background->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128); border-radius:10px"));
    CompositorShape::keepCutToPanel(this, background, 10);

    const int row = scaledInt(30);
    const int width = scaledInt(150);
    const int room = maxHeight - 3 * row - scaledInt(35) - scaledInt(20);

    mScrollArea = new TouchScrollArea(this);
    mScrollArea->setObjectName(QStringLiteral("scrollArea"));
    mScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mScrollArea->setStyleSheet(QStringLiteral("border: none; background-color: rgba(0, 0, 0, 0);"));
    const int barWidth = mScrollArea->showThinScrollBar(QColor(255, 255, 255, 150));
    mContentWidget = new QWidget;
    mContentWidget->setObjectName(QStringLiteral("content"));

    mClasses = offeredClasses();
    const QString current = mServices.classContext.classId;
    // However little room the strip leaves, the first row stays in sight; the rest scrolls. A
    // list that scrolls stands under the top margin and is a whole number of rows high, its rows
    // without margins of their own, so that it shows whole rows wherever it is scrolled to a row.
    const int margin = scaledInt(10);
    const int wholeRows = qMax(1, (room - margin) / row);
    const bool scrolls = mClasses.size() > wholeRows;
    const int padding = scrolls ? 0 : margin;
    int y = padding;
    for (int i = 0; i < mClasses.size(); ++i) {
        const ClassGroup &group = mClasses.at(i);
        auto *item = new ClassItem(false, mContentWidget);
        item->setGeometry(scaledInt(10), y, width, row);
        item->setText(group.showName);
        item->setChecked(QString::number(group.id) == current);
        connect(item, &ClassItem::checked, this, [this, i] { onClassMapped(i); });
        mClassItems.append(item);
        y += row;
    }
    const int contentHeight = y + padding;
    // Where the team rows start: under the list and its margins.
    const int listHeight = scrolls ? margin + wholeRows * row : contentHeight;
    mContentWidget->setFixedSize(scrolls ? width - barWidth : width, contentHeight);
    mScrollArea->setWidget(mContentWidget);
    if (scrolls)
        mScrollArea->setGeometry(0, margin, width, wholeRows * row);
    else
        mScrollArea->setGeometry(0, 0, width, listHeight);

    const int groupType = mServices.classContext.groupType();
    mPublicTeamItem =
        addTeamRow(QStringLiteral("公共小组"), listHeight, groupType == ClassContext::PublicGroup);
    mMyTeam1Item =
        addTeamRow(QStringLiteral("我的小组1"), listHeight + row, groupType == ClassContext::MyGroup1);
    mMyTeam2Item =
        addTeamRow(QStringLiteral("我的小组2"), listHeight + 2 * row, groupType == ClassContext::MyGroup2);
    connect(mPublicTeamItem, &ClassItem::checked, this, &TClassSelectWindow::onDefaultTeamChecked);
    connect(mMyTeam1Item, &ClassItem::checked, this, &TClassSelectWindow::onMyTeamChecked);
    connect(mMyTeam2Item, &ClassItem::checked, this, &TClassSelectWindow::onMyTeam2Checked);
    const int lastTeamTop = listHeight + 2 * row;

    mProgressBar = new ProgressBar(this);
    mProgressBar->setObjectName(QStringLiteral("progressBar"));
    const int busySize = scaledInt(50);
    mProgressBar->setGeometry(scaledInt(100) / 2, (lastTeamTop + row) / 2 - scaledInt(25), busySize,
                              busySize);
    mProgressBar->setPixmap(QPixmap(QStringLiteral(":/images/loading.png"))
                                .scaled(busySize, busySize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    mProgressBar->hide();

    mConfirmButton = new QPushButton(QStringLiteral("确定"), this);
    mConfirmButton->setObjectName(QStringLiteral("btnConfirm"));
    const int buttonTop = lastTeamTop + row + scaledInt(20);
    mConfirmButton->setGeometry(scaledInt(30), buttonTop, scaledInt(90), scaledInt(35));
    mConfirmButton->setStyleSheet(
        QStringLiteral(
            "QPushButton { background-color: #00BA7C; border: none; border-radius: 5px; color: white;"
            " font-size: %1px; font-family: Microsoft Yahei; }"
            "QPushButton:pressed { background-color: #00FA7C; }")
            .arg(scaledFontPixelSize(18)));
    connect(mConfirmButton, &QPushButton::clicked, this, &TClassSelectWindow::onConfirmClicked);

    const int height = buttonTop + scaledInt(40) + scaledInt(10);
    background->setFixedSize(width, height);
    setFixedSize(width, height);
    // The busy indicator turns above the team rows.
    mProgressBar->raise();

    // The class load hears the platform's answers itself but the roster's, which is put in use
    // here first; the window hears how the load goes.
    connect(mPlatMgr->classes(), &ClassDataApi::get_student_list_result, this,
            &TClassSelectWindow::onGetStudentListResult);
    // An answer of a session a logout ended is nobody's to take.
    mLoad.setCounts([platform = mPlatMgr] { return !platform->answerOfEndedSession(); });
    connect(&mLoad, &ClassDataLoad::failed, this, &TClassSelectWindow::failTask);
    connect(&mLoad, &ClassDataLoad::progressed, this, &TClassSelectWindow::checkTaskMask);
}

void TClassSelectWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The checked class is in sight, whole, however far down the list it is, and the list stands
    // scrolled by whole rows: none is cut at its top or bottom edge.
    for (ClassItem *item : qAsConst(mClassItems)) {
        if (item->isChecked()) {
            mScrollArea->ensureWidgetVisible(item, 0, 0);
            QScrollBar *bar = mScrollArea->verticalScrollBar();
            if (item->height() > 0)
                bar->setValue(bar->value() / item->height() * item->height());
            break;
        }
    }
}

QList<ClassGroup> TClassSelectWindow::offeredClasses() const
{
    QList<ClassGroup> out;
    const PcClass::Value pc = mServices.pcClass.value();
    const QString &configured = pc.groupId;
    if (!configured.isEmpty()) {
        ClassGroup own;
        own.id = configured.toInt();
        own.showName = pc.name;
        own.eduCatalog = kRegularClassStage;
        out.append(own);
    }
    const QList<ClassGroup> teachers = mServices.platform.classes()->classGroups();
    for (const ClassGroup &group : teachers) {
        // The configured class is offered once, as the first row; the teacher's list knows its
        // stage better than the assumption of a regular class.
        if (!configured.isEmpty() && QString::number(group.id) == configured) {
            out.first().eduCatalog = group.eduCatalog;
            continue;
        }
        // In a classroom bound to a class, the teacher's other regular classes are taught in
        // their own rooms.
        if (isSpecialClassStage(group.eduCatalog) ||
            (group.eduCatalog == kRegularClassStage && configured.isEmpty()))
            out.append(group);
    }
    return out;
}

ClassItem *TClassSelectWindow::addTeamRow(const QString &text, int y, bool checked)
{
    auto *item = new ClassItem(true, this);
    item->setGeometry(scaledInt(10), y, scaledInt(150), scaledInt(30));
    item->setText(text);
    item->setChecked(checked);
    return item;
}

// ---- Choosing rows ------------------------------------------------------------------------------

void TClassSelectWindow::onClassMapped(int index)
{
    qInfo().noquote() << QStringLiteral("onClassMapped: ") + QString::number(index);
    for (int i = 0; i < mClassItems.size(); ++i) {
        if (i != index)
            mClassItems.at(i)->setChecked(false);
    }
}

void TClassSelectWindow::onDefaultTeamChecked()
{
    mMyTeam1Item->setChecked(false);
    mMyTeam2Item->setChecked(false);
}

void TClassSelectWindow::onMyTeamChecked()
{
    mPublicTeamItem->setChecked(false);
    mMyTeam2Item->setChecked(false);
}

void TClassSelectWindow::onMyTeam2Checked()
{
    mPublicTeamItem->setChecked(false);
    mMyTeam1Item->setChecked(false);
}

// ---- Confirm ------------------------------------------------------------------------------------

void TClassSelectWindow::onConfirmClicked()
{
    int index = 0;
    for (int i = 0; i < mClassItems.size(); ++i) {
        if (mClassItems.at(i)->isChecked()) {
            index = i;
            break;
        }
    }
    if (index >= mClasses.size())
        return;

    // The class is taken only once its roster is in: until then the current class, its roster
    // and every upload made meanwhile stay as they were.
    mChosen = mClasses.at(index);
    mClassId = QString::number(mChosen.id);
    mChosenGroupType = mServices.classContext.groupType();
    if (mPublicTeamItem->isChecked())
        mChosenGroupType = ClassContext::PublicGroup;
    else if (mMyTeam1Item->isChecked())
        mChosenGroupType = ClassContext::MyGroup1;
    else if (mMyTeam2Item->isChecked())
        mChosenGroupType = ClassContext::MyGroup2;
    qInfo().noquote() << QStringLiteral("load class: ") + mClassId;

    mProgressBar->show();
    mProgressBar->start();
    mSwitched = false;
    mLoad.restart();
    mLoad.requestStudentList(mClassId);
}

void TClassSelectWindow::switchToChosenClass()
{
    mSwitched = true;
    ClassContext *context = &mServices.classContext;
    context->classId = mClassId;
    context->className = mChosen.showName;
    context->eduCatalog = mChosen.eduCatalog;
    context->setGroupType(mChosenGroupType);
    qInfo().noquote() << QStringLiteral("select class: ") + mClassId + QStringLiteral(" groupType: ") +
                             QString::number(context->groupType());

    Q_EMIT current_select(mChosen.showName);

    mLoad.loadChosenClass(*context);
}

TClassSelectWindow::~TClassSelectWindow()
{
    // Closed (a tap beside it) while the chosen class's roster was still on its way: the choice
    // is given up, but a roster that fails is still the teacher's to hear, with the class kept.
    if (mSwitched || mLoad.pending(ClassDataLoad::StudentList) == 0)
        return;
    PlatMgr *platform = mPlatMgr;
    ClassContext *context = &mServices.classContext;
    auto *waiter = new QObject(platform->classes());
    connect(platform->classes(), &ClassDataApi::get_student_list_result, waiter,
            [waiter, platform, context](int code, const QString &path, bool) {
                if (platform->answerOfEndedSession())
                    return;
                waiter->deleteLater();
                if (code == ReplyCode::Success)
                    return;
                qWarning().noquote() << QStringLiteral(
                                            "class roster failed after the class choice closed: ") +
                                            path;
                AutoTimeoutMessageBox::warning(nullptr, QStringLiteral("错误"),
                                               QStringLiteral("学生列表更新失败: ") + path +
                                                   ClassDataLoad::keptClassNote(*context));
            });
}

// ---- Answers ------------------------------------------------------------------------------------

void TClassSelectWindow::failTask(const QString &title, const QString &rawText)
{
    const QString text = mSwitched ? rawText : rawText + ClassDataLoad::keptClassNote(mServices.classContext);
    qWarning().noquote() << QStringLiteral("class data loading failed: ") + text;
    mProgressBar->stop();
    mProgressBar->hide();
    // A pop-up closes (and with it this window) when a modal box opens, and while open it takes
    // every click, the box's OK included: it steps aside until the last box is answered, then
    // shows again as it was, ready for another confirm.
    QPointer<TClassSelectWindow> self(this);
    ++mOpenBoxes;
    hide();
    AutoTimeoutMessageBox::warning(this, title, text);
    if (!self)
        return;
    if (--mOpenBoxes == 0)
        show();
}

void TClassSelectWindow::onGetStudentListResult(int code, QString path, bool changed, QString classId)
{
    // The load puts the chosen class's roster in use before the class is switched to: a list that
    // cannot be read fails the choice like a failed request, and the roster in use stays.
    mLoad.onStudentList(code, path, changed, classId);
}

void TClassSelectWindow::checkTaskMask()
{
    if (!mSwitched && (mLoad.mask() & ClassDataLoad::StudentList))
        switchToChosenClass();
    qInfo().noquote() << QStringLiteral("checkTaskMask: ") + QString::number(mLoad.mask(), 2);
    if ((mLoad.mask() & kAllTasks) == kAllTasks)
        close();
}
