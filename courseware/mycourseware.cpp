#include "courseware/mycourseware.h"

#include "cloud/courseware.h"
#include "cloud/coursewareapi.h"
#include "cloud/platmgr.h"
#include "courseware/coursewareicons.h"
#include "courseware/coursewarerun.h"
#include "foundation/compositorshape.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "shell/opengate.h"

#include <QDebug>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kInactivityMs = 10000;
// Clicks on one node closer together than this count as one.
constexpr qint64 kDebounceMs = 2000;

} // namespace

MyCourseWare::MyCourseWare(const FeatureServices &services, QWidget *parent)
    : QDialog(parent), mGate(services.gate), mWidth(scaledInt(442)), mHeight(scaledInt(578)), mInactivityTimer(new QTimer(this))
{
    qInfo() << "MyCourseWare()";
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    CompositorShape::keepCutToPanel(this, this, scaledInt(8));
    setAttribute(Qt::WA_DeleteOnClose);
    buildForm();

    mTree->setColumnCount(2);
    mTree->setColumnWidth(0, scaledInt(404));
    mTree->setColumnWidth(1, scaledInt(36));
    // The name takes what the state leaves of the tree's width: both at their full widths are
    // wider than the window, which pushed the state icons out of sight behind a scroll bar.
    mTree->header()->setStretchLastSection(false);
    mTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    mTree->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    mTree->header()->setVisible(false);
    mTree->setIconSize(QSize(scaledInt(22), scaledInt(22)));
    // A folder toggles on its first click already; the tree's own toggle on the double click
    // would undo it, so a teacher's double tap would seem to do nothing.
    mTree->setExpandsOnDoubleClick(false);

    auto *top = new QTreeWidgetItem(mTree);
    fill(services.platform.courseware()->courseWare(), top);
    mTree->expandItem(top);

    const QRect area = ScreenPlacement::usableArea();
    setGeometry(area.x() + area.width() - mWidth - scaledInt(100),
                area.y() + area.height() + scaledInt(80) - scaledInt(798), mWidth, mHeight);

    mInactivityTimer->setInterval(kInactivityMs);
    mInactivityTimer->start();
    connect(mTree, &QTreeWidget::itemClicked, this, &MyCourseWare::updateTimer);
    connect(mTree, &QTreeWidget::itemClicked, this, &MyCourseWare::onItemClicked);
    connect(mTree, &QTreeWidget::itemSelectionChanged, this, &MyCourseWare::updateTimer);
    connect(mTree, &QTreeWidget::currentItemChanged, this, &MyCourseWare::updateTimer);
    connect(mTree, &QTreeWidget::itemExpanded, this, &MyCourseWare::collapseItems);
    connect(mTree, &QTreeWidget::itemCollapsed, this, &MyCourseWare::updateScrollHint);
}

MyCourseWare::~MyCourseWare()
{
    mTree->disconnect();
    // Only pointers to this window's items are cleared: a browser opened since then may already
    // show the same nodes.
    for (const auto &shown : qAsConst(mShown)) {
        if (shown.first && shown.first->mTreeItem == shown.second)
            shown.first->mTreeItem = nullptr;
    }
}

// The form of the designer's layout: the two scroll hints around the tree. It fills the window,
// whatever size the screen gives it.
void MyCourseWare::buildForm()
{
    resize(494, 512);
    setWindowTitle(QStringLiteral("课件浏览"));

    mFormWidget = new QWidget(this);
    mFormWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
    mFormWidget->setGeometry(10, 10, 471, 491);
    mFormLayout = new QVBoxLayout(mFormWidget);
    mFormLayout->setObjectName(QStringLiteral("verticalLayout"));
    mFormLayout->setSizeConstraint(QLayout::SetMaximumSize);
    mFormLayout->setContentsMargins(0, 0, 0, 0);

    mUpHint = new QLabel(QStringLiteral("上滑过此向上滚屏"), mFormWidget);
    mUpHint->setObjectName(QStringLiteral("label_2"));
    mUpHint->setAlignment(Qt::AlignCenter);
    mFormLayout->addWidget(mUpHint);

    mTree = new QTreeWidget(mFormWidget);
    mTree->setObjectName(QStringLiteral("treeWidget"));
    // In pixels like every other text: a point size would grow with the desktop's dpi setting.
    QFont font = mTree->font();
    font.setPixelSize(scaledFontPixelSize(16));
    mTree->setFont(font);
    mTree->headerItem()->setText(0, QStringLiteral("1"));
    mFormLayout->addWidget(mTree);

    mDownHint = new QLabel(QStringLiteral("下滑过此向下滚屏"), mFormWidget);
    mDownHint->setObjectName(QStringLiteral("label"));
    mDownHint->setAlignment(Qt::AlignCenter);
    mFormLayout->addWidget(mDownHint);

    auto *windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(10, 10, 10, 10);
    windowLayout->addWidget(mFormWidget);
}

void MyCourseWare::fill(CourseWare *node, QTreeWidgetItem *item)
{
    if (node->mTreeItem != item) {
        node->mTreeItem = item;
        mShown.append({QPointer<CourseWare>(node), item});
    }
    item->setIcon(0, QIcon(CourseWareIcons::typeIcon(*node))); // own picture
    const QString state = CourseWareIcons::stateIcon(*node);
    item->setIcon(1, state.isEmpty() ? QIcon() : QIcon(state)); // own picture
    item->setText(0, node->mName);

    qDeleteAll(item->takeChildren());
    for (CourseWare *child : qAsConst(node->mChildren))
        fill(child, new QTreeWidgetItem(item));
}

bool MyCourseWare::openFile(OpenGate &gate, const QString &path)
{
    return !gate.mayOpen(QStringLiteral("courseware browser")) || CourseWareRun::start(path);
}

void MyCourseWare::onItemClicked(QTreeWidgetItem *item)
{
    // The node this window shows by the item, while the tree still holds it: a later list may
    // have taken it out since.
    CourseWare *node = nullptr;
    for (const auto &shown : qAsConst(mShown)) {
        if (shown.second == item && shown.first && shown.first->mTreeItem == item)
            node = shown.first;
    }
    if (!node)
        return;
    if (node->mClickTimer.isValid() && node->mClickTimer.elapsed() < kDebounceMs)
        return;
    node->mClickTimer.start();
    qInfo().noquote() << QStringLiteral("item ") + node->mName + QStringLiteral(" clicked");

    if (node->mUrl.isEmpty()) {
        item->setExpanded(!item->isExpanded());
        return;
    }
    if (node->suffix().isEmpty()) {
        showTip(QStringLiteral("这个文件类型无法打开！"));
        return;
    }
    if (!node->mDownloaded) {
        showTip(QStringLiteral("这个文件还没有下载完毕！"));
        return;
    }
    if (!openFile(mGate, node->mLocalPath))
        showTip(QStringLiteral("这个文件类型无法打开！"));
}

// Modal but not waited for: a nested event loop inside the tree's click could let the browser be
// closed and deleted (its inactivity timer keeps running) while the tree is still in its own
// mouse handler.
void MyCourseWare::showTip(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Information, QString(), text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}

void MyCourseWare::updateTimer()
{
    mInactivityTimer->start();
}

void MyCourseWare::updateScrollHint()
{
    mInactivityTimer->start();
    logScrollBar();
}

void MyCourseWare::collapseItems(QTreeWidgetItem *item)
{
    Q_UNUSED(item)
    mInactivityTimer->start();
    logScrollBar();
}

void MyCourseWare::logScrollBar()
{
    const QScrollBar *bar = mTree->verticalScrollBar();
    if (!bar) {
        qDebug() << "not qsb";
        return;
    }
    qDebug() << "has qsb";
    qDebug() << (bar->isVisible() ? "shown visible" : "not shown");
}

void MyCourseWare::keyPressEvent(QKeyEvent *event)
{
    // The browser stays until the panel closes it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The window is frameless over a translucent background: a light card keeps the scroll hints
// readable over whatever lies behind.
void MyCourseWare::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0xd0, 0xd0, 0xd0));
    painter.setBrush(QColor(0xf7, 0xf9, 0xfa));
    const qreal radius = scaledInt(8);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}
