/*
 * Runs the strip at the right edge of the screen that shows the teacher, the class and the station
 * link and slides in and out. A login arrives from the platform in onAgentLogin, which picks name
 * and picture for setLoginStatus; that shows the default avatar and starts a download, and
 * onFileDownloadFinished replaces the avatar once the file is decoded. mAvatarPath ties these
 * steps together: a result whose path differs from it is dropped. The station state drives the
 * icon and its blinking, while a click on the icon connects or disconnects. Settings, quitting and
 * collapsing are only announced as signals for the owner to act on.
 */
#include "shell/tstatuswindow.h"

#include "cloud/downloadapi.h"
#include "cloud/platmgr.h"
#include "cloud/teacherinfo.h"
#include "foundation/ambientwindow.h"
#include "foundation/askedwindow.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/datadir.h"
#include "foundation/ilabel.h"
#include "foundation/modalquestion.h"
#include "foundation/pixmapcache.h"
#include "foundation/scale.h"
#include "foundation/scaledimage.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "foundation/student.h"
#include "foundation/studentdata.h"
#include "shell/listbutton.h"
#include "shell/loginwindow.h"
#include "shell/menuentry.h"
#include "shell/pcclass.h"
#include "shell/tclassselectwindow.h"
#include "station/basedevice.h"
#include "station/r2208comunicator.h"
#include "station/stationconfig.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>

namespace {

const char kStripDefaultAvatar[] = ":/images/student_default.png";
const char kStationConnected[] = ":/timages/bluetooth_connected.png";
const char kStationDisconnected[] = ":/timages/bluetooth_disconnected.png";
constexpr int kStripSlideMs = 300;

// Takes the designed size and scales it here, so callers must not pass a size already scaled.
QString stripLabelStyle(int designPx)
{
    return QStringLiteral("QLabel { color: white; font-family: Microsoft YaHei;font-size:%1px; }")
        .arg(scaledFontPixelSize(designPx));
}

// The icons share one row and size and differ only in x: at 224, 278 and 332 they stand 54 apart,
// which leaves gaps of 12, and the last ends at 374 of the strip's 387.
ILabel *stripIconLabel(QWidget *parent, int x, const QString &picture)
{
    auto *label = new ILabel(parent);
    label->setBaseGeometry(scaledInt(x), scaledInt(14), scaledInt(42), scaledInt(42));
    label->setScaledContents(true);
    label->setPixmap(QPixmap(picture)); // own picture
    return label;
}

} // namespace

TStatusWindow::TStatusWindow(const FeatureServices &services, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), mServices(services)
{
    setObjectName(QStringLiteral("TStatusWindow"));
    // close() destroys the strip, whereas hiding keeps it for the next onShow; the slide-out
    // therefore ends in a hide.
    setAttribute(Qt::WA_DeleteOnClose);
    AmbientWindow::mark(this);
    // Lets the desktop show through the half-transparent background and outside its rounded
    // corners.
    setAttribute(Qt::WA_TranslucentBackground);

    // Created first so that it stays beneath all the siblings that follow.
    auto *background = new ILabel(this);
    background->setObjectName(QStringLiteral("bg"));
    background->setBaseGeometry(0, 0, scaledInt(387), scaledInt(130));
    background->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128); border-radius:10px"));

    mAvatarLabel = new ILabel(this);
    mAvatarLabel->setObjectName(QStringLiteral("avatar"));
    mAvatarLabel->setBaseGeometry(scaledInt(22), scaledInt(10), scaledInt(50), scaledInt(50));
    mAvatarLabel->setScaledContents(true);
    // Must come after setBaseGeometry, because the avatar's circle is cut to the label's size.
    showDefaultAvatar();
    connect(mAvatarLabel, &ILabel::clicked, this, &TStatusWindow::onLoginClicked);

    mNameLabel = new ILabel(this);
    // A name is shown as it is written; with automatic detection, one containing tags would be
    // rendered as rich text.
    mNameLabel->setTextFormat(Qt::PlainText);
    mNameLabel->setObjectName(QStringLiteral("name"));
    mNameLabel->setBaseGeometry(scaledInt(72), scaledInt(10), scaledInt(95), scaledInt(50));
    mNameLabel->setAlignment(Qt::AlignCenter);
    mNameLabel->setStyleSheet(stripLabelStyle(20));
    mNameLabel->setText(QStringLiteral("未登录"));
    connect(mNameLabel, &ILabel::clicked, this, &TStatusWindow::onLoginClicked);

    mStationLabel = stripIconLabel(this, 224, QString::fromLatin1(kStationDisconnected));
    mStationLabel->setObjectName(QStringLiteral("station"));
    connect(mStationLabel, &ILabel::clicked, this, &TStatusWindow::onBluetoothClicked);
    // Blinking changes this effect's opacity and leaves the picture alone. The label takes
    // ownership of the effect.
    mStationOpacity = new QGraphicsOpacityEffect(mStationLabel);
    mStationOpacity->setOpacity(1.0);
    mStationLabel->setGraphicsEffect(mStationOpacity);

    ILabel *settings = stripIconLabel(this, 278, QStringLiteral(":/timages/ic_settings.png"));
    settings->setObjectName(QStringLiteral("settings"));
    connect(settings, &ILabel::clicked, this, &TStatusWindow::show_setting);

    ILabel *exit = stripIconLabel(this, 332, QStringLiteral(":/timages/ic_exit.png"));
    exit->setObjectName(QStringLiteral("exit"));
    connect(exit, &ILabel::clicked, this, &TStatusWindow::quit_asked);

    setFixedSize(scaledInt(387), scaledInt(130));

    PlatMgr *platform = &mServices.platform;
    connect(platform, &PlatMgr::agent_login, this, &TStatusWindow::onAgentLogin);
    // The signal also reports files the strip did not ask for, so the slot compares the path.
    // qOverload selects the variant with path and code.
    connect(mServices.platform.downloads(), qOverload<QString, int>(&DownloadApi::file_download_finished),
            this, &TStatusWindow::onFileDownloadFinished);

    // Only prepared here; setBluetoothConnectStatus starts and stops it.
    mBlinkTimer = new QTimer(this);
    mBlinkTimer->setInterval(kBlinkIntervalMs);
    connect(mBlinkTimer, &QTimer::timeout, this, &TStatusWindow::onBluetoothTimerout);

    auto *classContainer = new QWidget(this);
    // setLoginStatus looks the container up by this name and uses the result unchecked, so both
    // places must change together.
    classContainer->setObjectName(QStringLiteral("classContainer"));
    classContainer->setGeometry(scaledInt(22), scaledInt(70), scaledInt(250), scaledInt(40));
    // Stays hidden until setLoginStatus receives a login name.
    classContainer->hide();
    auto *classRow = new QHBoxLayout(classContainer);
    classRow->setContentsMargins(0, 0, 0, 0);
    mClassLabel = new ILabel(classContainer);
    mClassLabel->setTextFormat(Qt::PlainText);
    mClassLabel->setObjectName(QStringLiteral("className"));
    mClassLabel->setMinimumHeight(scaledInt(40));
    mClassLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    mClassLabel->setStyleSheet(stripLabelStyle(18));
    mClassLabel->setText(mServices.pcClass.name());
    connect(mClassLabel, &ILabel::clicked, this, &TStatusWindow::onCurrentClicked);
    auto *arrow = new ILabel(classContainer);
    arrow->setObjectName(QStringLiteral("classArrow"));
    arrow->setMinimumHeight(scaledInt(40));
    arrow->setPixmap(QPixmap(QStringLiteral(":/timages/arrow_down.png")));
    connect(arrow, &ILabel::clicked, this, &TStatusWindow::onCurrentClicked);
    classRow->addWidget(mClassLabel);
    classRow->addWidget(arrow);
    // Takes up the spare width, so the arrow follows directly after the class name instead of
    // drifting to the right.
    classRow->addStretch();

    // The entry must be complete before the button is built from its address, as the button's
    // width is read right afterwards to place it flush with the strip's right edge.
    mCollapseEntry.id = 0;
    mCollapseEntry.title = QStringLiteral("收起");
    mCollapseEntry.icon = QStringLiteral(":/timages/t_arrow_right.png");
    mCollapseEntry.pressedIcon = QStringLiteral(":/timages/t_arrow_right.png");
    mCollapseEntry.style = MenuEntry::InlineButton;
    auto *collapse = new ListButton(this, &mCollapseEntry);
    collapse->setObjectName(QStringLiteral("collapse"));
    collapse->move(scaledInt(387) - collapse->width(), scaledInt(70));
    connect(collapse, &ListButton::clicked, this, &TStatusWindow::onHideClicked);
}

TStatusWindow::~TStatusWindow() = default;

// Hashing gives a file name of fixed length, "head_" and 32 hex digits, free of address characters
// a file system may refuse. The same address always maps to the same path and a different one to
// another path, which is how a late download is told from the current one.
QString TStatusWindow::avatarPathFor(const QString &pictureUrl)
{
    const QByteArray digest = QCryptographicHash::hash(pictureUrl.toUtf8(), QCryptographicHash::Md5);
    return DataDir::instance()->path + QStringLiteral("/head_") + QString::fromLatin1(digest.toHex());
}

// Cuts a picture to a circle the size of the avatar label. A label of 50 at ratio 1.5 gets a
// pixmap of 75 x 75 pixels that is still drawn in coordinates from 0 to 50. A null picture comes
// back as it is.
QPixmap TStatusWindow::roundedPixmap(const QPixmap &picture) const
{
    if (picture.isNull())
        return picture;
    // Drawn in the screen's pixels, its edge smoothed: a one-bit mask at logical size would be
    // stair-stepped, the more so on a scaled screen.
    const QSize size = mAvatarLabel->size();
    const qreal ratio = mAvatarLabel->devicePixelRatioF();
    QPixmap round(size * ratio);
    // Must be set before the painter opens, or the drawing below would count in raw pixels and
    // fill only part of the pixmap on a scaled screen.
    round.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined; without the fill the corners outside the circle could
    // show garbage.
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, size.width(), size.height()));
    painter.setClipPath(circle);
    painter.drawPixmap(QRect(QPoint(0, 0), size), picture);
    // Painting has to be finished before the pixmap is handed out.
    painter.end();
    return round;
}

// When the cache has no picture, a null pixmap goes through roundedPixmap unchanged and the label
// is left blank.
void TStatusWindow::showDefaultAvatar()
{
    // From the cache: on a scaled screen it holds the picture's "@2x" rendering.
    const QPixmap *picture =
        PixmapCache::instance()->get(QString::fromLatin1(kStripDefaultAvatar), QString());
    mAvatarLabel->setPixmap(roundedPixmap(picture ? *picture : QPixmap()));
}

// ---- Showing and hiding ----------------------------------------------------------------------

void TStatusWindow::onShow()
{
    show();
    const QRect area = ScreenPlacement::usableArea();
    // The first x beyond the usable area; QRect::right() would be one less. With an area of 1920
    // from x 0 and a strip 387 wide, the slide runs from 1920 to 1533.
    const int w = area.x() + area.width();
    slide(w, w - width());
}

// The widget is hidden only when the slide has reached its end. If onShow interrupts it, the
// animation is stopped early, finished is not emitted and the strip stays visible.
void TStatusWindow::onHide()
{
    // Closes a class list that is still open; otherwise it would stay behind without its strip.
    Q_EMIT close_menu();
    const QRect area = ScreenPlacement::usableArea();
    const int w = area.x() + area.width();
    // The strip's own signal hide() shadows the widget's slot.
    connect(slide(w - width(), w), &QPropertyAnimation::finished, this, [this] { QWidget::hide(); });
}

// Moves the strip horizontally at its present height. The animation deletes itself once stopped,
// so a caller should use the returned pointer at once, as onHide does, and not keep it.
QPropertyAnimation *TStatusWindow::slide(int fromX, int toX)
{
    // Two running animations would both write the position. Stopping the old one also drops a hide
    // that was waiting for its end.
    if (mSlide)
        mSlide->stop();
    auto *animation = new QPropertyAnimation(this, "pos", this);
    animation->setDuration(kStripSlideMs);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    animation->setStartValue(QPoint(fromX, y()));
    animation->setEndValue(QPoint(toX, y()));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    mSlide = animation;
    return animation;
}

// Jumps to the final position without waiting. Reaching the end emits finished, so a slide-out
// that is cut short this way still hides the strip.
void TStatusWindow::endSlide()
{
    if (mSlide)
        mSlide->setCurrentTime(mSlide->totalDuration());
}

void TStatusWindow::onHideClicked()
{
    // This is the strip's own signal, not QWidget::hide(): it only announces the wish, and the
    // slide-out itself is the work of onHide.
    Q_EMIT hide();
}

// The strip has no sign for this connection, so either value leaves it unchanged.
void TStatusWindow::setIPodConnectStatus(bool connected)
{
    Q_UNUSED(connected)
}

// ---- Login -----------------------------------------------------------------------------------

void TStatusWindow::setLoginStatus(QString loginName, QString picturePath)
{
    auto *classContainer = findChild<QWidget *>(QStringLiteral("classContainer"));
    const QString className = mServices.pcClass.name();
    // An empty name means nobody is logged in. The picture is handled separately below and does
    // not depend on the name.
    if (loginName.isEmpty()) {
        mNameLabel->setText(QStringLiteral("未登录"));
        mClassLabel->setText(className);
        classContainer->hide();
    } else {
        mNameLabel->setText(loginName);
        mClassLabel->setText(className.isEmpty() ? QStringLiteral("请选择班级") : className);
        classContainer->show();
    }
    // Shown first in every case, so that the previous teacher's face is gone while the new picture
    // loads and does not return if the download fails.
    showDefaultAvatar();
    if (picturePath.isEmpty()) {
        // A download still on its way belongs to the previous teacher.
        mAvatarPath.clear();
        return;
    }
    // Set before the request, so that a result reported during the call would already match.
    mAvatarPath = avatarPathFor(picturePath);
    mServices.platform.downloads()->download_file(picturePath, mAvatarPath, QStringLiteral("teacher_head"));
}

// A failed download, one for another path, or one arriving after the path was cleared leaves the
// avatar as it is. The test for an empty path is needed because a cleared mAvatarPath would equal
// an empty reported one.
void TStatusWindow::onFileDownloadFinished(QString path, int code)
{
    if (path != mAvatarPath || code != 0 || mAvatarPath.isEmpty())
        return;
    qInfo().noquote() << QStringLiteral("file downloaded: ") + path;
    // From the platform: decoded off the GUI thread within the bounds of a picture from outside,
    // at the avatar's size in the screen's pixels; a newer download's picture replaces it.
    QPointer<TStatusWindow> self(this);
    ScaledImage::readLater(
        path, mAvatarLabel->size() * mAvatarLabel->devicePixelRatioF(), mAvatarLabel,
        [self, path](const ScaledImage::Result &read) {
            // Checked again because decoding takes time: meanwhile the strip may have been closed,
            // or another login may have changed mAvatarPath.
            if (!self || path != self->mAvatarPath || read.status != ScaledImage::Status::Ok)
                return;
            self->mAvatarLabel->setPixmap(self->roundedPixmap(QPixmap::fromImage(read.image)));
        });
}

// Collects name and picture for setLoginStatus; an empty real name leads to the logged-out look.
// isAgent matters only when the teacher has no portrait. If no student matches either, the picture
// stays empty and the default avatar remains.
void TStatusWindow::onAgentLogin(bool isAgent)
{
    PlatMgr *platform = &mServices.platform;
    const TeacherInfo teacher = platform->teacherInfo();
    QString picture = teacher.portraitUrl;
    if (picture.isEmpty() && isAgent) {
        // The agent typed a student's account: that student's photo stands for them.
        const int sid = platform->agentAccount().toInt();
        // The account is compared as a number; text that is not one becomes 0. qAsConst keeps the
        // loop from detaching, and so copying, a shared list.
        for (const Student &student : qAsConst(mServices.studentData.students)) {
            if (student.sid == sid) {
                picture = student.imgUrl;
                break;
            }
        }
    }
    setLoginStatus(teacher.realName, picture);
}

// The same click serves both ways: a logged-in teacher is asked before logging out, otherwise the
// login window opens. The labels are not touched here.
void TStatusWindow::onLoginClicked()
{
    Q_EMIT user_active();
    if (mServices.platform.loggedIn()) {
        const int answer =
            ModalQuestion::ask(this, QMessageBox::Information, QStringLiteral("提示"),
                               QStringLiteral("确定退出登录？"), QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes)
            mServices.platform.logout();
        return;
    }
    // Without a parent the window does not belong to the strip and is not destroyed with it. Its
    // logged_in signal is passed on as the strip's own.
    auto *login = new LoginWindow(mServices, false, false, nullptr);
    login->fillDefaultAccount();
    connect(login, &LoginWindow::logged_in, this, &TStatusWindow::logged_in);
    AskedWindow::show(login);
}

// ---- Class -----------------------------------------------------------------------------------

void TStatusWindow::setCurrentName(QString className)
{
    // The label shows while a teacher is logged in: no class is a class to choose.
    mClassLabel->setText(className.isEmpty() && mServices.platform.loggedIn() ? QStringLiteral("请选择班级")
                                                                              : className);
}

// Takes the same path as a click on the class name, so it reports user activity too.
void TStatusWindow::onPleaseSelectClass()
{
    onCurrentClicked();
}

void TStatusWindow::onCurrentClicked()
{
    Q_EMIT user_active();
    const QRect area = ScreenPlacement::usableArea();
    const int screenBottom = area.y() + area.height();
    // The room below the strip: with the screen bottom at 1040, the strip at y 100 and a height of
    // 130, the list gets 810.
    const int maxHeight = screenBottom - y() - height();
    auto *choice = new TClassSelectWindow(mServices, maxHeight, nullptr);
    // Lets onHide take the list away together with the strip.
    connect(this, &TStatusWindow::close_menu, choice, &QWidget::close);
    // The chosen name goes straight into the label, without the prompt for an empty name that
    // setCurrentName adds.
    connect(choice, &TClassSelectWindow::current_select, mClassLabel, &QLabel::setText);
    // The list is a top-level window, so its place must be in screen coordinates. A list that
    // would pass the screen bottom has its top set to screenBottom - maxHeight instead, which
    // works out as the strip's lower edge.
    QPoint at = mClassLabel->mapToGlobal(QPoint(0, mClassLabel->height()));
    if (at.y() + choice->height() > screenBottom)
        at.setY(screenBottom - maxHeight);
    choice->move(at);
    AskedWindow::show(choice);
}

// ---- Station ---------------------------------------------------------------------------------

void TStatusWindow::setBluetoothConnectStatus(int state)
{
    // Any state but Connected shows the disconnected picture, so Connecting is that picture
    // blinking and Failed looks the same as Disconnected.
    mStationLabel->setPixmap(QPixmap( // own picture
        QString::fromLatin1(state == BaseDevice::Connected ? kStationConnected : kStationDisconnected)));
    if (state == BaseDevice::Connecting) {
        // Starting a running timer would begin its interval anew, so repeated Connecting reports
        // could hold back the blink.
        if (!mBlinkTimer->isActive())
            mBlinkTimer->start();
        return;
    }
    mBlinkTimer->stop();
    // The timer may have stopped in the dim half of a blink; without this the icon would stay at
    // 0.5.
    mStationOpacity->setOpacity(1.0);
}

void TStatusWindow::onBluetoothTimerout()
{
    // The opacity is only ever 1.0 or 0.5, and a limit of 0.9 tells them apart without comparing
    // floating-point values for equality. A full blink takes two timer intervals.
    mStationOpacity->setOpacity(mStationOpacity->opacity() < 0.9 ? 1.0 : 0.5);
}

// A chosen station and a Bluetooth radio are required only for the Bluetooth link; over the others
// the stored address is passed on as it is, even when empty.
void TStatusWindow::onBluetoothClicked()
{
    Q_EMIT user_active();
    const QString address = StationConfig::deviceAddress();
    R2208Comunicator *station = &mServices.station;
    if (station->isBluetooth()) {
        if (address.isEmpty()) {
            AutoTimeoutMessageBox::information(
                this, QStringLiteral("提示"), QStringLiteral("当前未配置数据基站，请先在设置里配置数据基站"));
            return;
        }
        if (!station->hasBluetoothRadio()) {
            AutoTimeoutMessageBox::critical(this, QStringLiteral("错误"),
                                            QStringLiteral("本机无蓝牙设备或蓝牙适配器"));
            return;
        }
    }
    // A click connects from Disconnected or Failed and disconnects from Connected. While a
    // connection is being made it falls to the default and does nothing, so impatient clicks start
    // no second attempt.
    switch (station->connectState()) {
    case BaseDevice::Disconnected:
    case BaseDevice::Failed:
        station->connectDevice(address);
        break;
    case BaseDevice::Connected:
        station->disconnectDevice();
        break;
    default:
        break;
    }
}
