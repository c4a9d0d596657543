/*
 * Ties together two helpers: mFlow talks to the platform and holds the cards' data, mChoice holds
 * selection and filters, and the constructor connects their signals to the slots here. Data goes
 * from refreshPetData() through the flow to onLoaded(), which builds the grid, and later through
 * onCardChanged() into single cards. A position in mItems names the same student in the flow, the
 * selection and the card signals. mBobbing and mResting tell what the cards do, while
 * mAnimationRunning and mFinishedViewOpen hold the bobbing off under overlays. Finished pets that
 * arrive during a level-up overlay queue until it closes.
 */
#include "rewards/petview.h"

#include "cloud/petdata.h"
#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/progressdialog.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "foundation/touchscrollarea.h"
#include "rewards/petadoptselector.h"
#include "rewards/petfinishedview.h"
#include "rewards/petitem.h"
#include "rewards/petlevelupview.h"
#include "rewards/petmgr.h"
#include "rewards/petpagerules.h"
#include "rewards/petstarhistory.h"
#include "roster/filtercolumn.h"
#include "roster/pinyininitials.h"

#include <QApplication>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// Named for the page: the folder compiles as one unit with the other reward windows.
namespace {

// One value shared by all pages. It is read when the rest timer is started, so a timer already
// running keeps its old interval.
std::chrono::milliseconds gPetRestDelay{30000};

// Design units.
constexpr int kPageSideWidth = 90;
constexpr int kPageCardWidth = 220;
constexpr int kPageCardHeight = 270;
constexpr int kPageCardSpacing = 20;
constexpr int kPagePanelWidth = 600;
constexpr int kPagePanelHeight = 80;

const QString kPageTitle = QStringLiteral("萌宠乐园");
const QString kPageOrangeGradient =
    QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #fbc02e, stop:1 #f97f28)");

} // namespace

// The four callbacks let mChoice read and change cards by their position in mItems: the sex, the
// check state and whether the check box shows. They look into mItems when called, so it may still
// be empty here.
PetView::PetView(const FeatureServices &services, QWidget *parent)
    : QWidget(parent), mServices(services), mFlow(services),
      mChoice({[this](int i) { return mItems.at(i)->petBean().sex; },
               [this](int i) { return mItems.at(i)->isChecked(); },
               [this](int i, bool on) { mItems.at(i)->setChecked(on); },
               [this](int i, bool on) { mItems.at(i)->setCheckBoxVisible(on); }}),
      mCardWidth(scaledInt(kPageCardWidth)), mCardHeight(scaledInt(kPageCardHeight)),
      mSpacing(scaledInt(kPageCardSpacing))
{
    connect(&mChoice, &CardGridChoice::shown_changed, this, &PetView::layoutShownItems);
    connect(&mChoice, &CardGridChoice::select_count_changed, this, &PetView::select_count_changed);
    connect(&mChoice, &CardGridChoice::all_selected, this, &PetView::all_selected);
    connect(&mFlow, &PetPageFlow::load_started, this, &PetView::onLoadStarted);
    // The lambdas here and for busy use mLoadingBar and mProgressDialog, which are created further
    // down in this constructor. Both exist by the time refreshPetData() can start the flow.
    connect(&mFlow, &PetPageFlow::load_progress, this,
            [this](int percent) { mLoadingBar->setValue(percent); });
    connect(&mFlow, &PetPageFlow::loaded, this, &PetView::onLoaded);
    connect(&mFlow, &PetPageFlow::failed, this, &PetView::onFailed);
    connect(&mFlow, &PetPageFlow::card_changed, this, &PetView::onCardChanged);
    connect(&mFlow, &PetPageFlow::leveled_up, this, &PetView::openLevelUp);
    connect(&mFlow, &PetPageFlow::raised, this, &PetView::onPetsRaised);
    connect(&mFlow, &PetPageFlow::busy, this, [this](bool waiting) { mProgressDialog->setVisible(waiting); });
    connect(&mFlow, &PetPageFlow::settled, this, &PetView::hideProgressUnlessAnimating);

    buildLoadPanel();

    // Window-modal and without a cancel button: while it shows, the user can neither work on the
    // page nor dismiss it with that button. The flow's busy and settled signals or the end of a
    // level-up overlay take it down.
    mProgressDialog = new ProgressDialog(this, Qt::Dialog | Qt::FramelessWindowHint);
    mProgressDialog->setObjectName(QStringLiteral("petProgressDialog"));
    mProgressDialog->setWindowModality(Qt::WindowModal);
    mProgressDialog->setCancelButtonVisible(false);
    mProgressDialog->setText(QStringLiteral("正在处理中……"));
    mProgressDialog->hide();
}

PetView::~PetView()
{
    // The grid goes with the children, after this: nothing may look at its cards from then on.
    mBobbing = false;
    // scheduleBobbingUpdate() tests this pointer, so null turns late layout events into no-ops.
    // The timer itself is a child and is deleted with the page.
    mBobbingCheck = nullptr;
}

void PetView::buildLoadPanel()
{
    mLoadingPanel = new QWidget(this);
    mLoadingPanel->setObjectName(QStringLiteral("loadingPanel"));
    mLoadingPanel->resize(scaledInt(kPagePanelWidth), scaledInt(kPagePanelHeight));
    auto *label = new QLabel(QStringLiteral("正在更新数据，请稍候……"), mLoadingPanel);
    label->setObjectName(QStringLiteral("labelLoading"));
    label->setGeometry(0, 0, scaledInt(kPagePanelWidth), scaledInt(30));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(
        QStringLiteral("QLabel { color: black; font: %1px Microsoft Yahei; }").arg(scaledFontPixelSize(24)));
    mLoadingBar = new QProgressBar(mLoadingPanel);
    mLoadingBar->setObjectName(QStringLiteral("progressBar"));
    mLoadingBar->setGeometry(0, scaledInt(45), scaledInt(kPagePanelWidth), scaledInt(30));
    mLoadingBar->setRange(0, 100);
    mLoadingBar->setValue(0);
    mLoadingBar->setTextVisible(false);
    mLoadingBar->setStyleSheet(
        QStringLiteral("QProgressBar { background: #E4E4E4; border: none; border-radius: %1px; }"
                       "QProgressBar::chunk { background: %2; border-radius: %3px; }")
            .arg(scaledInt(15))
            .arg(kPageOrangeGradient)
            .arg(scaledInt(14)));
    // The page seldom has its final size this early; resizeEvent() centres the panel again.
    mLoadingPanel->move((width() - mLoadingPanel->width()) / 2, (height() - mLoadingPanel->height()) / 2);
}

void PetView::setRestDelay(std::chrono::milliseconds delay)
{
    gPetRestDelay = delay;
}

std::chrono::milliseconds PetView::restDelay()
{
    return gPetRestDelay;
}

void PetView::setVisible(bool visible)
{
    qDebug() << "setVisible " << visible;
    QWidget::setVisible(visible);
    // A touch anywhere on the page wakes resting cards: the application's input passes by the
    // page while it shows.
    if (visible) {
        // Qt drops an earlier installation of the same filter first, so showing a page that
        // already shows does not deliver events twice.
        qApp->installEventFilter(this);
        startAnimation();
    } else {
        qApp->removeEventFilter(this);
        // Leaves mResting as it was; the next startAnimation() that gets past its guard clears it.
        stopAnimation();
    }
    mFlow.setFollowingCounts(visible);
}

void PetView::startAnimation()
{
    // Both flags must be cleared before an overlay's close handler calls this, or the cards would
    // stay still.
    if (mAnimationRunning || mFinishedViewOpen)
        return;
    // Set even when there are no cards yet: a page shown during the first load has neither cards
    // nor timers, and initUI() calls startAnimation() again once they exist.
    mBobbing = true;
    mResting = false;
    if (mRestTimer)
        mRestTimer->start(gPetRestDelay);
    for (PetItem *card : qAsConst(mItems)) {
        if (inView(card))
            card->startAnimation();
        else
            card->stopAnimation();
    }
}

void PetView::stopAnimation()
{
    mBobbing = false;
    if (mRestTimer)
        mRestTimer->stop();
    for (PetItem *card : qAsConst(mItems))
        card->stopAnimation();
}

void PetView::rest()
{
    if (!mBobbing)
        return;
    stopAnimation();
    // Set after stopAnimation() to tell a rest from a stop for an overlay or a hidden page:
    // eventFilter() wakes the cards only when this is true.
    mResting = true;
}

bool PetView::inView(const PetItem *card) const
{
    // isHidden() is the card's own state, set when a filter leaves it out. A card is not hidden
    // merely because the page around it is.
    if (card->isHidden() || !mStudentArea || !mStudentArea->widget())
        return false;
    // The view's rectangle in the grid's coordinates, where the cards' geometry is.
    const QRect view(-mStudentArea->widget()->pos(), mStudentArea->viewport()->size());
    // Scrolled down by 500 pixels, the content sits at y -500, so a 600 pixel high viewport covers
    // y 500 to 1099 of the grid. A 270 pixel high card at y 290 reaches 559 and counts as in view;
    // one at y 200 ends at 469 and does not.
    return view.intersects(card->geometry());
}

void PetView::updateBobbing()
{
    // Keeps scroll and layout changes from waking cards that rest or are held still by an overlay.
    if (!mBobbing)
        return;
    // A card that scrolls in goes on from where it stopped, so nothing jumps and the cards keep
    // out of step.
    for (PetItem *card : qAsConst(mItems)) {
        if (inView(card))
            card->resumeAnimation();
        else
            card->stopAnimation();
    }
}

void PetView::scheduleBobbingUpdate()
{
    // Many layout events in a row lead to one check: a pending timer is left alone, and with
    // interval 0 it fires once control is back in the event loop. The pointer is null until
    // initUI() has run.
    if (mBobbingCheck && !mBobbingCheck->isActive())
        mBobbingCheck->start();
}

// Hears the whole application while the page shows, and the grid's content and viewport from
// initUI() on. It only watches: events go on to their receivers.
bool PetView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::Wheel:
        // The teacher works on the page: resting cards bob again, bobbing ones bob on.
        if (watched->isWidgetType() && isAncestorOf(static_cast<QWidget *>(watched))) {
            if (mResting)
                startAnimation();
            else if (mBobbing && mRestTimer)
                mRestTimer->start(gPetRestDelay);
        }
        return false;
    default:
        break;
    }
    // The grid's layout places the cards while it handles these; the check runs after it.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
        scheduleBobbingUpdate();
    return QWidget::eventFilter(watched, event);
}

// ---- The first load -------------------------------------------------------------------------------

void PetView::refreshPetData()
{
    mFlow.refresh();
}

void PetView::onLoadStarted()
{
    mLoadingBar->setValue(5);
    mLoadingPanel->show();
}

void PetView::onFailed(const QString &text)
{
    AutoTimeoutMessageBox::information(this, kPageTitle, text);
}

void PetView::onLoaded()
{
    mLoadingPanel->hide();
    // Must happen once per page: initUI() makes a new scroll area and appends to mItems without
    // clearing it.
    initUI();
}

// ---- The grid -------------------------------------------------------------------------------------

void PetView::initUI()
{
    qDebug() << "initUI";
    // resizeEvent() takes a non-null mStudentArea as the sign that the grid, shadow line and
    // filter column exist too, so all of them have to be made before this method returns.
    mStudentArea = new TouchScrollArea(this);
    mStudentArea->setObjectName(QStringLiteral("studentArea"));
    auto *studentContent = new QWidget;
    studentContent->setObjectName(QStringLiteral("studentContent"));
    mGrid = new QGridLayout(studentContent);
    mGrid->setObjectName(QStringLiteral("studentLayout"));
    mGrid->setAlignment(Qt::AlignTop);
    FilterColumn::makeSeeThrough(mStudentArea, studentContent);
    mBobbingCheck = new QTimer(this);
    mBobbingCheck->setObjectName(QStringLiteral("bobbingCheck"));
    mBobbingCheck->setSingleShot(true);
    mBobbingCheck->setInterval(0);
    connect(mBobbingCheck, &QTimer::timeout, this, &PetView::updateBobbing);
    mRestTimer = new QTimer(this);
    mRestTimer->setObjectName(QStringLiteral("restTimer"));
    mRestTimer->setSingleShot(true);
    connect(mRestTimer, &QTimer::timeout, this, &PetView::rest);
    // Scrolling moves the content without a LayoutRequest or Resize, so the event filter would
    // miss it.
    connect(mStudentArea->verticalScrollBar(), &QScrollBar::valueChanged, this, &PetView::updateBobbing);
    studentContent->installEventFilter(this);
    mStudentArea->viewport()->installEventFilter(this);

    mShadowLine = new QWidget(this);
    mShadowLine->setObjectName(QStringLiteral("vline"));
    mShadowLine->setStyleSheet(
        QStringLiteral("background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, "
                       "y2:0, stop:0 #00000000, stop:1 #20000000)"));

    mFilter = new FilterColumn(this, {QStringLiteral("#A2CCF6"), QStringLiteral("#F6B9E1"),
                                      QStringLiteral("#F7CE9E"), QStringLiteral("#f97f28"),
                                      QStringLiteral("#f97f28")});
    mChoice.setFilterColumn(mFilter);
    // Needs the scroll area, the shadow line and the filter column, hence its place after all
    // three.
    placeAreas();

    PetMgr::loadData();
    mColumns = PetPageRules::columns(width(), scaledInt(kPageSideWidth), mCardWidth, mSpacing);

    const QList<PetBean> cards = mFlow.buildCards();
    for (int i = 0; i < cards.size(); ++i) {
        const PetBean &bean = cards.at(i);
        auto *card = new PetItem(bean, *mServices.platform.pets(), studentContent);
        card->setFixedSize(mCardWidth, mCardHeight);
        // bean refers into a list that ends with this method, so the slots keep a copy of the id.
        // check_changed carries the position instead, because mChoice works with positions.
        connect(card, &PetItem::adopt_pet_click, this,
                [this, value = bean.sid] { onStudentAdoptPetMapped(value); });
        connect(card, &PetItem::issue_badge, this, [this, value = bean.sid] { onIssueBadgeMapped(value); });
        connect(card, &PetItem::pet_star_click, this, [this, value = bean.sid] { onPetStarMapped(value); });
        connect(card, &PetItem::check_changed, this, [this, i] { onCheckChanged(i); });
        // The cell holds the column in x and the row in y, while addWidget() takes the row first.
        const QPoint cell = PetPageRules::cell(i, mColumns);
        mGrid->addWidget(card, cell.y(), cell.x(), Qt::AlignCenter);
        card->setCheckBoxVisible(mChoice.multiSelectMode());
        // The card and its selection entry are added in the same pass, which gives both the
        // position i. Skipping a card in just one of them would shift every later check and filter
        // to the wrong student.
        mItems.append(card);
        mChoice.selection().addCard(pinyinInitials(bean.name.left(1)));
        mItemBySid.insert(bean.sid, card);
    }

    // The initials are in ascending order. A name whose first character gives no initial is
    // filed under the empty one; its button shows "#".
    mFilter->build(mChoice.selection().initials());

    // Children created after their parent is on screen stay hidden until shown explicitly.
    mStudentArea->show();
    mShadowLine->show();
    mFilter->area()->show();
    // Cards of a page that is not on show would bob unseen; showing the page starts them.
    if (isVisible())
        startAnimation();
    // Comes last so that a card_changed it may lead to finds its card in mItems.
    mFlow.storeFirstLevels();
}

void PetView::placeAreas()
{
    const int w = width();
    const int h = height();
    const int side = scaledInt(kPageSideWidth);
    mStudentArea->setGeometry(0, 0, std::max(0, w - side), h);
    mShadowLine->setGeometry(w - side - 5, 0, 5, h);
    mFilter->area()->setGeometry(w - side, 0, side, h);
}

void PetView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    qDebug() << "resizeEvent: " << mFlow.isInitializing();
    // Done before the check below, because the load panel exists from construction and the grid
    // only after loading.
    mLoadingPanel->move((width() - mLoadingPanel->width()) / 2, (height() - mLoadingPanel->height()) / 2);
    if (!mStudentArea)
        return;
    placeAreas();
    // The cards follow the layout rate of the moment (the screen may have changed it).
    mCardWidth = scaledInt(kPageCardWidth);
    mCardHeight = scaledInt(kPageCardHeight);
    mSpacing = scaledInt(kPageCardSpacing);
    mColumns = PetPageRules::columns(width(), scaledInt(kPageSideWidth), mCardWidth, mSpacing);
    layoutShownItems();
}

void PetView::layoutShownItems()
{
    mChoice.layOut(mGrid, mItems, mColumns, false);
    // Filtering changes which cards are in view, but their new geometry is known only after the
    // grid has been laid out, so the check waits for the event loop.
    scheduleBobbingUpdate();
}

// ---- Later refreshes ------------------------------------------------------------------------------

void PetView::onCardChanged(int index, const PetBean &bean, bool animate)
{
    // Positions without a card are dropped, as happens to any change reported before the grid is
    // built.
    if (index >= 0 && index < mItems.size())
        mItems.at(index)->updatePetBean(bean, animate);
}

void PetView::openLevelUp(const QList<PetBean> &beans)
{
    // Has to come before mAnimationRunning is set only in effect, not for the guard:
    // stopAnimation() tests no flag. From then on the flag blocks startAnimation(), holds back
    // finished pets and keeps the progress dialog up.
    stopAnimation();
    auto *view = new PetLevelUpView(beans, nullptr);
    connect(view, &PetLevelUpView::closed, this, &PetView::onScreenAnimationFinished);
    Q_EMIT wait_play_animation(true);
    view->show();
    mAnimationRunning = true;
}

void PetView::hideProgressUnlessAnimating()
{
    // When the flow settles during a level-up overlay the dialog stays;
    // onScreenAnimationFinished() hides it.
    if (!mAnimationRunning)
        mProgressDialog->hide();
}

void PetView::onScreenAnimationFinished()
{
    if (mProgressDialog->isVisible())
        mProgressDialog->hide();
    // Cleared before startAnimation() below, which would otherwise return at once. If finished
    // pets are waiting, the cards stay still and onPetFinishedViewClosed() starts them instead.
    mAnimationRunning = false;
    Q_EMIT wait_play_animation(false);
    if (!mFinishedQueue.isEmpty())
        openFinishedView();
    else
        startAnimation();
}

void PetView::openFinishedView()
{
    stopAnimation();
    QWidget *host = overlayHost();
    auto *view = new PetFinishedView(mFinishedQueue, host);
    view->setGeometry(0, 0, host->width(), host->height());
    connect(view, &PetFinishedView::adopt_next_pet, this, &PetView::onAdoptNextPet);
    connect(view, &PetFinishedView::closed, this, &PetView::onPetFinishedViewClosed);
    mFinishedViewOpen = true;
    // The view has been given the queue, so the next raised pets begin a new one.
    mFinishedQueue.clear();
    view->showAnimation();
}

void PetView::onPetFinishedViewClosed()
{
    mFinishedViewOpen = false;
    startAnimation();
}

QWidget *PetView::overlayHost()
{
    return parentWidget() ? parentWidget() : this;
}

// ---- Adoption and replacement ---------------------------------------------------------------------

void PetView::onStudentAdoptPetMapped(int sid)
{
    qDebug() << "onStudentAdoptPetMapped: " << sid;
    adopt(sid);
}

void PetView::onAdoptNextPet(int sid)
{
    qDebug() << "onAdoptNextPet: " << sid;
    adopt(sid);
}

void PetView::adopt(int sid)
{
    // A refusal returns before mCurrentSid changes and before a selector opens.
    switch (mFlow.mayAdopt(sid)) {
    case PetPage::Adoption::NotTeacher:
        AutoTimeoutMessageBox::information(this, QStringLiteral("提示"),
                                           QStringLiteral("代理人无权操作领养宠物。"));
        return;
    case PetPage::Adoption::TooFewPoints:
        AutoTimeoutMessageBox::warning(
            this, QStringLiteral("提示"),
            QStringLiteral("当前积分小于领养基础分（%1分），无法领养宠物，请继续加油吧。")
                .arg(mFlow.adoptionBase()));
        return;
    case PetPage::Adoption::Allowed:
        break;
    }
    // pet_select brings only the pet, so the student is remembered here for onPetSelectToAdopt().
    // There is room for one: a later adopt() replaces the id.
    mCurrentSid = sid;
    QWidget *host = overlayHost();
    auto *selector = new PetAdoptSelector(mServices.studentData.nameBySid(sid), host);
    selector->setGeometry(0, 0, host->width(), host->height());
    connect(selector, &PetAdoptSelector::pet_select, this, &PetView::onPetSelectToAdopt);
    selector->showAnimation();
}

void PetView::onPetSelectToAdopt(PetData *pd)
{
    mFlow.choose(mCurrentSid, pd);
}

void PetView::onPetsRaised(const QList<PetBean> &beans)
{
    // Pets already waiting for a running level-up overlay stay queued.
    mFinishedQueue << beans;
    // During a level-up overlay the pets just wait; onScreenAnimationFinished() opens their view.
    // An empty list with nothing queued opens nothing.
    if (!mAnimationRunning && !mFinishedQueue.isEmpty())
        openFinishedView();
}

void PetView::onIssueBadgeMapped(int sid)
{
    // Sends a list of one through the same signal as emitSelectedStudents(), leaving the selection
    // untouched.
    Q_EMIT students_selected({sid});
}

void PetView::onPetStarMapped(int sid)
{
    QWidget *host = overlayHost();
    // No pointer is kept, since the window deletes itself on close. Unlike the level-up and
    // finished overlays it does not stop the cards.
    auto *history = new PetStarHistory(mServices, sid, host);
    history->setGeometry(0, 0, host->width(), host->height());
    history->showAnimation();
}

// ---- Selection and filters ------------------------------------------------------------------------

void PetView::onCheckChanged(int index)
{
    qDebug() << "onCheckChanged: " << index;
    if (index < 0 || index >= mItems.size())
        return;
    // The state is read from the card, as the connected slot passes on only the position.
    mChoice.check(index, mItems.at(index)->isChecked());
}

void PetView::emitSelectedStudents()
{
    QList<int> sids;
    const QList<int> selected = mChoice.selection().selected();
    // Turns positions into student ids, keeping the order: a selection of 4, 1 gives the id of
    // card 4, then that of card 1. With nothing selected the signal still goes out, with an empty
    // list.
    for (int i : selected)
        sids << mItems.at(i)->petBean().sid;
    Q_EMIT students_selected(sids);
}
