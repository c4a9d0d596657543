#include "rewards/badgewindow.h"

#include "foundation/compositorshape.h"
#include "foundation/menualiasmap.h"
#include "foundation/scale.h"
#include "foundation/scaledimage.h"
#include "foundation/studentdata.h"

#include <QDebug>
#include <QHash>
#include <QLabel>
#include <QPauseAnimation>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

namespace {

constexpr int kNoticeWindowWidth = BadgeWindow::kWidth;
constexpr int kNoticeWindowHeight = BadgeWindow::kHeight;
constexpr int kNoticeRowHeight = 100;

QFont noticeFont()
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(scaledFontPointSize(14));
    return font;
}

} // namespace

BadgeWindow::BadgeWindow(const StudentData &roster, QWidget *parent) : QWidget(parent), mRoster(roster)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(scaledSize(QSize(kNoticeWindowWidth, kNoticeWindowHeight)));
    const int rows = height() / rowHeight();
    for (int row = 0; row < rows; ++row)
        mRows.insert(row, false);
}

int BadgeWindow::rowHeight() const
{
    return qMax(1, scaledInt(kNoticeRowHeight));
}

void BadgeWindow::addItems(QString studentIds, int count)
{
    const QStringList ids = studentIds.split(QLatin1Char(','), Qt::KeepEmptyParts);
    int stoppedAt = -1;
    for (int position = 0; position < ids.size(); ++position) {
        const QString &sid = ids.at(position);
        if (sid.isEmpty())
            continue;
        const int row = mRows.key(false, -1);
        if (row < 0) {
            qInfo() << "no available index now";
            stoppedAt = position;
            break;
        }
        startNotice(makeNotice(sid, count), row, kStepDelayMs * position);
    }
    if (stoppedAt >= 0)
        enqueue(ids.mid(stoppedAt), count);
    show();
}

void BadgeWindow::enqueue(const QStringList &ids, int count)
{
    // What waits is bounded by the class, not by the list a peer sends: an id of nobody in the
    // roster has no one to show, and a student waits once however often lists name them (with
    // the newest count).
    QHash<QString, int> waiting;
    for (int i = 0; i < mQueue.size(); ++i)
        waiting.insert(mQueue.at(i).first, i);
    int unknown = 0;
    Student student;
    for (const QString &sid : ids) {
        if (sid.isEmpty())
            continue;
        bool isNumber = false;
        const int id = sid.toInt(&isNumber);
        if (!isNumber || !mRoster.findBySid(id, student)) {
            ++unknown;
            continue;
        }
        const auto found = waiting.constFind(sid);
        if (found != waiting.constEnd()) {
            mQueue[found.value()].second = count;
            continue;
        }
        waiting.insert(sid, mQueue.size());
        mQueue.enqueue(qMakePair(sid, count));
    }
    if (unknown > 0)
        qInfo().noquote()
            << QStringLiteral("%1 waiting ids of the badge list belong to nobody in the class").arg(unknown);
}

QWidget *BadgeWindow::makeNotice(const QString &sid, int count)
{
    auto *notice = new QWidget(this);
    notice->setObjectName(QStringLiteral("badgeNotice"));
    notice->setProperty("sid", sid);
    notice->setAttribute(Qt::WA_StyledBackground);
    notice->setStyleSheet(
        QStringLiteral("#badgeNotice { background-color: rgba(0, 0, 0, 128); border-radius:5px; }"));
    // The window is cut to its notices as they slide, so no black shows round them.
    CompositorShape::keepCutToPanel(this, notice, 5);
    notice->resize(scaledSize(QSize(kNoticeWindowWidth, kNoticeRowHeight)));
    QPalette palette = notice->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, QColor(240, 240, 240));
    notice->setPalette(palette);

    auto *picture = new QLabel(notice);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setGeometry(scaledRect(QRect(5, 5, 70, 90)));
    const int id = sid.toInt();
    const QString path = mRoster.imagePathBySid(id);
    // Without a photo the class still sees who it is: the name shows until the photo is decoded
    // (told by content, no larger than a few times the frame it fills, within the bounds of a
    // picture from outside, off the GUI thread), and stays when it cannot be.
    picture->setFont(noticeFont());
    picture->setAlignment(Qt::AlignCenter);
    picture->setWordWrap(true);
    picture->setTextFormat(Qt::PlainText);
    picture->setText(mRoster.nameBySid(id));
    ScaledImage::readLater(path, picture->size() * 4, picture,
                           [picture, path](const ScaledImage::Result &read) {
                               if (read.status != ScaledImage::Status::Ok) {
                                   qInfo().noquote() << "load " + path + " failed";
                                   return;
                               }
                               picture->setScaledContents(true);
                               picture->setPixmap(QPixmap::fromImage(read.image));
                           });

    auto *text = new QLabel(notice);
    text->setObjectName(QStringLiteral("text"));
    // The notice's style sheet keeps its children from inheriting its palette: each label
    // takes the light text colour itself.
    text->setPalette(palette);
    picture->setPalette(palette);
    text->setGeometry(scaledRect(QRect(75, 0, 180, 100)));
    text->setFont(noticeFont());
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    text->setText(QStringLiteral("获得") + QString::number(count) + QStringLiteral("枚") +
                  MenuAliasMap::instance()->alias(QStringLiteral("小红花")));
    return notice;
}

void BadgeWindow::startNotice(QWidget *notice, int row, int delayMs)
{
    const int y = row * rowHeight();
    const QPoint outside(width(), y);
    const QPoint inside(0, y);
    notice->move(outside);

    // Owned by the notice: both go together once the notice has slid out.
    auto *group = new QSequentialAnimationGroup(notice);
    group->setObjectName(QStringLiteral("noticeAnimation"));
    group->addPause(delayMs);
    auto *slideIn = new QPropertyAnimation(notice, "pos");
    slideIn->setDuration(kSlideMs);
    slideIn->setStartValue(outside);
    slideIn->setEndValue(inside);
    slideIn->setEasingCurve(QEasingCurve::OutQuad);
    group->addAnimation(slideIn);
    group->addPause(kStayMs);
    auto *slideOut = new QPropertyAnimation(notice, "pos");
    slideOut->setDuration(kSlideMs);
    slideOut->setStartValue(inside);
    slideOut->setEndValue(outside);
    slideOut->setEasingCurve(QEasingCurve::InQuad);
    group->addAnimation(slideOut);
    connect(group, &QAbstractAnimation::finished, this, [this, notice] { onOneItemDismiss(notice); });

    notice->show();
    ++mAnimating;
    mRows[row] = true;
    group->start();
}

void BadgeWindow::onOneItemDismiss(QWidget *notice)
{
    --mAnimating;
    const int row = notice->y() / rowHeight();
    notice->deleteLater();
    mRows[row] = false;

    if (!mQueue.isEmpty()) {
        const QPair<QString, int> next = mQueue.dequeue();
        startNotice(makeNotice(next.first, next.second), row, 0);
        return;
    }
    if (mAnimating == 0)
        hide();
}
