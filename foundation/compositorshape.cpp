#include "foundation/compositorshape.h"

#include "platform/windowcontrol.h"

#include <QBitmap>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace CompositorShape {

namespace {

// What the window is cut to without a compositor (its painted part), and what it leaves out
// whatever runs: kept on the window, as both make its one shape.
const char kCutProperty[] = "compositorShapeCut";
const char kLeftOutProperty[] = "compositorShapeLeftOut";

void applyShape(QWidget *window)
{
    const QRegion leftOut = window->property(kLeftOutProperty).value<QRegion>();
    const QVariant cut = window->property(kCutProperty);
    const bool cutToPaint = cut.isValid() && window->testAttribute(Qt::WA_TranslucentBackground) &&
                            !WindowControl::compositorRunning();
    if (!cutToPaint && leftOut.isEmpty()) {
        // A compositor started since the last cut: the window's soft edges show again.
        if (!window->mask().isEmpty())
            window->clearMask();
        return;
    }
    QRegion shape = cutToPaint ? cut.value<QRegion>() : QRegion(window->rect());
    shape -= leftOut;
    // Nothing to show: an empty mask would be none, the whole window.
    if (shape.isEmpty())
        shape = QRegion(0, 0, 1, 1);
    if (window->mask() != shape)
        window->setMask(shape);
}

} // namespace

void cutTo(QWidget *window, const QRegion &shape)
{
    if (!window->isWindow() || !window->testAttribute(Qt::WA_TranslucentBackground))
        return;
    window->setProperty(kCutProperty, shape);
    applyShape(window);
}

void leaveOut(QWidget *window, const QRegion &region)
{
    if (!window->isWindow())
        return;
    const QRegion before = window->property(kLeftOutProperty).value<QRegion>();
    if (before == region)
        return;
    window->setProperty(kLeftOutProperty, region);
    applyShape(window);
}

void cutToPainted(QWidget *window)
{
    if (!window->isWindow() || !window->testAttribute(Qt::WA_TranslucentBackground) ||
        window->size().isEmpty())
        return;
    if (WindowControl::compositorRunning()) {
        cutTo(window, QRegion());
        return;
    }
    QImage painted(window->size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    window->render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
    cutTo(window, QRegion(QBitmap::fromImage(painted.createAlphaMask(Qt::ThresholdAlphaDither))));
}

QRegion roundedRect(const QRect &rect, qreal radius)
{
    if (rect.isEmpty())
        return QRegion();
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    return ofPath(path);
}

QRegion ofPath(const QPainterPath &path)
{
    return QRegion(path.toFillPolygon().toPolygon());
}

namespace {

// One per window: cuts it to the union of its panels, anew whenever one of them moves, changes
// size, shows, hides or goes.
class PanelCut : public QObject
{
public:
    explicit PanelCut(QWidget *window) : QObject(window), mWindow(window)
    {
        setObjectName(QStringLiteral("compositorPanelCut"));
        window->installEventFilter(this);
    }

    void add(QWidget *panel, qreal radius)
    {
        forgetGone();
        mPanels.append({panel, radius});
        if (panel != mWindow)
            panel->installEventFilter(this);
        if (mWindow->isVisible())
            cut();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        bool changed = false;
        if (watched == mWindow && type == QEvent::ChildRemoved)
            forgetGone();
        if (watched == mWindow)
            changed = type == QEvent::Show || type == QEvent::Resize || type == QEvent::ChildRemoved;
        else
            changed = type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
                      type == QEvent::Hide;
        if (changed && mWindow->isVisible())
            cut();
        return false;
    }

    int panelCount() const { return int(mPanels.size()); }

private:
    struct Panel
    {
        QPointer<QWidget> widget;
        qreal radius;
    };

    // A window that lives long (the badge notices' own) makes and drops panels all day.
    void forgetGone()
    {
        mPanels.erase(
            std::remove_if(mPanels.begin(), mPanels.end(), [](const Panel &p) { return p.widget.isNull(); }),
            mPanels.end());
    }

    void cut()
    {
        QRegion shape;
        QList<QRect> panelRects;
        for (const Panel &panel : qAsConst(mPanels)) {
            if (!panel.widget)
                continue;
            if (panel.widget == mWindow) {
                panelRects.append(mWindow->rect());
            } else if (panel.widget->isVisibleTo(mWindow)) {
                panelRects.append(QRect(panel.widget->mapTo(mWindow, QPoint(0, 0)), panel.widget->size()));
            } else {
                continue;
            }
            shape += roundedRect(panelRects.last(), panel.radius);
        }
        const auto inAPanel = [&panelRects](const QRect &rect) {
            return std::any_of(panelRects.cbegin(), panelRects.cend(),
                               [&rect](const QRect &panel) { return panel.contains(rect); });
        };
        const auto isPanel = [this](const QWidget *child) {
            return std::any_of(mPanels.cbegin(), mPanels.cend(),
                               [child](const Panel &panel) { return panel.widget == child; });
        };
        for (QWidget *child : mWindow->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow() && child->isVisibleTo(mWindow) && !isPanel(child) &&
                !inAPanel(child->geometry()))
                shape += child->geometry();
        }
        cutTo(mWindow, shape & mWindow->rect());
    }

    QWidget *mWindow;
    QList<Panel> mPanels;
};

} // namespace

void keepCutToPanel(QWidget *window, QWidget *panel, qreal radius)
{
    auto *cut =
        window->findChild<PanelCut *>(QStringLiteral("compositorPanelCut"), Qt::FindDirectChildrenOnly);
    if (!cut)
        cut = new PanelCut(window);
    cut->add(panel, radius);
}

int panelsKept(const QWidget *window)
{
    const auto *cut =
        window->findChild<PanelCut *>(QStringLiteral("compositorPanelCut"), Qt::FindDirectChildrenOnly);
    return cut ? cut->panelCount() : 0;
}

namespace {

class ScreenBehind : public QObject
{
public:
    explicit ScreenBehind(QWidget *window) : QObject(window), mWindow(window)
    {
        setObjectName(QStringLiteral("compositorScreenBehind"));
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // Sent before the window is mapped: the screen holds what lies beneath it.
            mPicture = QPixmap();
            if (!WindowControl::compositorRunning())
                mPicture = screenAt(mWindow->frameGeometry());
        } else if (event->type() == QEvent::Hide) {
            mPicture = QPixmap();
        } else if (event->type() == QEvent::Paint && !mPicture.isNull()) {
            QPainter painter(mWindow);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            const QRect area = static_cast<QPaintEvent *>(event)->rect();
            painter.drawPixmap(area, mPicture,
                               QRectF(QRectF(area).topLeft() * mPicture.devicePixelRatioF(),
                                      QSizeF(area.size()) * mPicture.devicePixelRatioF()));
        }
        return false;
    }

    bool painting() const { return !mPicture.isNull(); }

private:
    static QPixmap screenAt(const QRect &area)
    {
        QScreen *screen = QGuiApplication::screenAt(area.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return QPixmap();
        const QPoint at = area.topLeft() - screen->geometry().topLeft();
        return screen->grabWindow(0, at.x(), at.y(), area.width(), area.height());
    }

    QWidget *mWindow;
    QPixmap mPicture;
};

} // namespace

void keepScreenBehind(QWidget *window)
{
    if (!window->findChild<ScreenBehind *>(QStringLiteral("compositorScreenBehind"),
                                           Qt::FindDirectChildrenOnly))
        new ScreenBehind(window);
}

bool paintsScreenBehind(const QWidget *window)
{
    const auto *behind = window->findChild<ScreenBehind *>(QStringLiteral("compositorScreenBehind"),
                                                           Qt::FindDirectChildrenOnly);
    return behind && behind->painting();
}

} // namespace CompositorShape
