/*
 * Plays a confetti burst whose pieces are drawn up once in the constructor and then placed purely
 * from the time elapsed. start() resets the run and starts the clock and timer; onTick() turns the
 * clock into a moment, asks for a repaint and announces the steps reached, stopping the timer at
 * the last one. For a top-level window without a compositor, the window is also masked to the
 * shapes of the pieces at each step drawn. Painting and masking both go through paintPiece(),
 * which keeps picture and mask aligned.
 */
#include "roster/celebrationwidget.h"

#include "platform/windowcontrol.h"

#include <QGuiApplication>
#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QScreen>
#include <QtMath>

namespace {

constexpr int kPieceCount = 260;
constexpr double kGravity = 0.55; // share of the side per second squared

const QColor kColours[] = {QColor(0xff, 0x4d, 0x4f), QColor(0xff, 0xa9, 0x40), QColor(0xff, 0xd6, 0x3f),
                           QColor(0x52, 0xc4, 0x1a), QColor(0x1f, 0x8f, 0xff), QColor(0x9b, 0x5d, 0xe5),
                           QColor(0xff, 0x6f, 0xb5), QColor(0x13, 0xc2, 0xc2)};

} // namespace

CelebrationWidget::CelebrationWidget(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("celebrateLabel"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);

    // The same burst every time: a fixed seed.
    QRandomGenerator random(20240601);
    const auto uniform = [&random](double from, double to) {
        return from + random.generateDouble() * (to - from);
    };
    mPieces.reserve(kPieceCount);
    for (int i = 0; i < kPieceCount; ++i) {
        Piece p;
        const double angle = uniform(-M_PI, 0); // upwards, left to right
        const double speed = uniform(0.25, 0.85);
        // Speeds are shares of the widget's shorter side per second, and y grows downwards: angle
        // -π/2 at speed 0.5 gives (0, -0.5), straight up. The 0.8 narrows the sideways spread.
        p.velocity = QPointF(qCos(angle) * speed * 0.8, qSin(angle) * speed);
        p.spin = uniform(-1.5, 1.5);
        p.colour = kColours[i % int(sizeof(kColours) / sizeof(kColours[0]))];
        const int roll = int(random.bounded(10));
        // Of the ten equally likely rolls, five give a strip, two a dot, two a flower and one a
        // star.
        p.kind = roll < 5 ? 0 : roll < 7 ? 1 : roll < 9 ? 2 : 3;
        p.size = p.kind == 2 ? uniform(0.028, 0.045) : uniform(0.012, 0.024);
        // Three bursts, then a light shower.
        p.delay = i < 180 ? (i % 3) * 0.45 : uniform(1.0, 3.0);
        p.sway = uniform(0.005, 0.03);
        mPieces.append(p);
    }

    const QScreen *screen = QGuiApplication::primaryScreen();
    // A missing screen or a reported rate below 20 Hz falls back to 60 Hz, which gives a 17 ms
    // interval.
    const qreal hz = screen && screen->refreshRate() >= 20 ? screen->refreshRate() : 60;
    mTick.setTimerType(Qt::PreciseTimer);
    mTick.setInterval(qMax(1, qRound(1000 / hz)));
    connect(&mTick, &QTimer::timeout, this, &CelebrationWidget::onTick);
}

void CelebrationWidget::start()
{
    mFrame = 0;
    mMomentMs = 0;
    mCut = isWindow() && !WindowControl::compositorRunning();
    // No step has this number, so step 0 is cut afresh even when an earlier run ended on a mask.
    mCutStep = -1;
    if (!mCut)
        clearMask();
    cutForStep(0);
    mClock.start();
    mTick.start();
    update();
    // Step 0 is announced here because onTick() counts up before it emits and so begins with step
    // 1.
    Q_EMIT frameChanged(0);
}

void CelebrationWidget::stop()
{
    mTick.stop();
}

void CelebrationWidget::showMoment(int ms)
{
    // Neither the step count nor the mask moves with this, and a running timer overwrites the
    // moment at its next tick.
    mMomentMs = ms;
    update();
}

void CelebrationWidget::onTick()
{
    mMomentMs = int(mClock.elapsed());
    if (mCut) {
        // Drawn step by step, each step where its cut is.
        mMomentMs -= mMomentMs % kFrameMs;
        cutForStep(mMomentMs / kFrameMs);
    }
    update();
    // Capped at the last step, so a late tick cannot announce steps past the end.
    const int reached = qMin(kFrameCount - 1, mMomentMs / kFrameMs);
    // Every step is reported, also those a slow machine drew in one go.
    while (mFrame < reached && mTick.isActive()) {
        ++mFrame;
        // Stopped before the last step is announced, so a listener finds the timer already at
        // rest. A listener that calls stop() earlier also ends the loop, through its isActive()
        // test.
        if (mFrame == kFrameCount - 1)
            mTick.stop();
        Q_EMIT frameChanged(mFrame);
    }
}

void CelebrationWidget::cutForStep(int step)
{
    // An empty size returns before mCutStep is set, so the same step can still be cut once the
    // widget has a size.
    if (!mCut || step == mCutStep || size().isEmpty())
        return;
    mCutStep = step;
    QImage pieces(size(), QImage::Format_ARGB32_Premultiplied);
    pieces.fill(Qt::transparent);
    QPainter painter(&pieces);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Piece &piece : qAsConst(mPieces))
        paintPiece(painter, piece, step * kFrameMs / 1000.0 - piece.delay);
    painter.end();
    // A window mask has no half-transparent pixels: the threshold puts each one either inside or
    // outside.
    QRegion region(QBitmap::fromImage(pieces.createAlphaMask(Qt::ThresholdAlphaDither)));
    // No piece yet (or none left): an empty mask would be none, the whole window black.
    if (region.isEmpty())
        region = QRegion(0, 0, 1, 1);
    setMask(region);
}

void CelebrationWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = mMomentMs / 1000.0;
    for (const Piece &piece : qAsConst(mPieces))
        paintPiece(painter, piece, t - piece.delay);
}

void CelebrationWidget::paintPiece(QPainter &painter, const Piece &piece, double t) const
{
    // The piece's delay has not run out yet.
    if (t < 0)
        return;
    const double side = qMin(width(), height());
    const double total = kFrameCount * kFrameMs / 1000.0;
    // Out of the middle, slowed by the air, falling, swaying; fading over the last second.
    const double drag = 1.0 - qExp(-1.6 * t);
    // Drag approaches 1, so the launch carries a piece at most velocity / 1.6. With a vertical
    // velocity of -0.5 at t = 1, the launch gives about -0.25 and the fall about +0.10, leaving
    // the piece 0.15 of the side above its origin.
    QPointF at(piece.velocity.x() / 1.6 * drag,
               piece.velocity.y() / 1.6 * drag + 0.5 * kGravity * t * t * 0.35);
    at.rx() += piece.sway * qSin(6.0 * t + piece.spin * 3);
    const QPointF centre(width() / 2.0 + at.x() * side, height() * 0.45 + at.y() * side);
    // Pieces above the top edge are not dropped, since they may still fall back into view.
    if (centre.y() > height() + side * 0.05)
        return;
    const double left = total - (t + piece.delay);
    // Adding the delay back gives the time since the start, so all pieces fade out together
    // however late they left. The second factor fades a piece in over its first 0.12 s: at t =
    // 0.06 it is half opaque.
    const double alpha = qBound(0.0, left / 1.0, 1.0) * qBound(0.0, t / 0.12, 1.0);
    if (alpha <= 0)
        return;

    const double s = piece.size * side;
    painter.save();
    painter.translate(centre);
    painter.rotate(piece.spin * 360.0 * t);
    painter.setOpacity(alpha);
    painter.setPen(Qt::NoPen);
    switch (piece.kind) {
    case 0: {
        // A paper strip turning over: its width follows the spin.
        const double turn = qAbs(qCos(piece.spin * 4 * t + piece.size * 100));
        painter.setBrush(piece.colour);
        // The strip keeps its length s while its thickness swings between 0.1 s and 0.5 s, so it
        // never vanishes edge-on.
        painter.drawRect(QRectF(-s / 2, -s * 0.2 * (0.25 + turn), s, s * 0.4 * (0.25 + turn)));
        break;
    }
    case 1:
        painter.setBrush(piece.colour);
        painter.drawEllipse(QPointF(0, 0), s * 0.35, s * 0.35);
        break;
    case 2: {
        // Five petals round a yellow heart.
        painter.setBrush(piece.colour.lighter(115));
        for (int k = 0; k < 5; ++k) {
            painter.drawEllipse(QPointF(0, -s * 0.32), s * 0.22, s * 0.32);
            // Five turns of 72 degrees make a full circle, one petal at each stop.
            painter.rotate(72);
        }
        painter.setBrush(QColor(0xff, 0xe0, 0x66));
        painter.drawEllipse(QPointF(0, 0), s * 0.18, s * 0.18);
        break;
    }
    default: {
        QPainterPath star;
        for (int k = 0; k < 10; ++k) {
            // Outer and inner points alternate every 36 degrees, beginning with an outer one at
            // the top.
            const double r = (k % 2 ? 0.22 : 0.55) * s;
            const double a = -M_PI / 2 + k * M_PI / 5;
            const QPointF p(r * qCos(a), r * qSin(a));
            if (k == 0)
                star.moveTo(p);
            else
                star.lineTo(p);
        }
        star.closeSubpath();
        painter.setBrush(QColor(0xff, 0xd2, 0x3f));
        painter.drawPath(star);
        break;
    }
    }
    painter.restore();
}
