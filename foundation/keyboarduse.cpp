#include "foundation/keyboarduse.h"

#include "foundation/scale.h"
#include "foundation/tappable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

namespace {

const char *const kCancelProperty = "keyboardCancel";
const char *const kMarkName = "keyboardFocusMark";
const char *const kOverlayProperty = "keyboardOverlay";
const char *const kStaysProperty = "keyboardStays";

// The colours of the login window's focus marks.
const QColor kGreenBorder(0x00, 0x66, 0x4A);
const QColor kDashedFrame(0x2E, 0xB4, 0xA2);

// A tapped label or item: not a button, but pressed by a tap, and reached with Tab.
bool isTappedItem(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && qobject_cast<Tappable *>(widget);
}

bool isControl(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) || isTappedItem(widget);
}

void press(QObject *control)
{
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->click();
    else if (auto *item = qobject_cast<Tappable *>(control))
        item->tap();
}

// A style sheet of the control's own or of a window around it that already styles the focus.
bool styledFocus(const QWidget *control)
{
    for (const QWidget *w = control; w; w = w->parentWidget()) {
        if (w->styleSheet().contains(QLatin1String(":focus")))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

// The overlay open over `window` in front of the others, or nullptr.
QWidget *openOverlay(QWidget *window)
{
    QWidget *front = nullptr;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->property(kOverlayProperty).toBool() && w->window() == window && w->isVisibleTo(window))
            front = w;
    }
    return front;
}

// The next (or previous) control after `from` in the focus chain that lies in `overlay`.
QWidget *stepWithin(QWidget *overlay, QWidget *from, bool forward)
{
    QWidget *window = overlay->window();
    QWidget *w = from;
    // The chain runs round the whole window; once round is enough.
    for (int left = window->findChildren<QWidget *>().size() + 1; left > 0; --left) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            break;
        if (overlay->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
            w->isVisibleTo(window) && w->isEnabled())
            return w;
    }
    return nullptr;
}

// An overlay just shown takes the focus to its first control; without one, the overlay itself
// takes it, so that no control of the window under it keeps the keys.
void focusInto(QWidget *overlay)
{
    if (QWidget *first = stepWithin(overlay, overlay, true))
        first->setFocus(Qt::TabFocusReason);
    else
        overlay->setFocus(Qt::OtherFocusReason);
}

// A text box that takes Tab as a character keeps it.
bool takesTab(const QWidget *widget)
{
    if (auto *edit = qobject_cast<const QTextEdit *>(widget))
        return !edit->tabChangesFocus() && !edit->isReadOnly();
    if (auto *edit = qobject_cast<const QPlainTextEdit *>(widget))
        return !edit->tabChangesFocus() && !edit->isReadOnly();
    return false;
}

// The colour `control` paints itself at `pos`, without its children (the mark among them).
QColor backgroundAt(QWidget *control, const QPoint &pos)
{
    QImage image(control->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    control->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image.rect().contains(pos) ? image.pixelColor(pos) : QColor(Qt::white);
}

class FocusMark : public QWidget
{
public:
    explicit FocusMark(QWidget *control) : QWidget(control)
    {
        setObjectName(QLatin1String(kMarkName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        follow();
    }
    void follow()
    {
        setGeometry(parentWidget()->rect());
        raise();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        auto *button = qobject_cast<QAbstractButton *>(parentWidget());
        const bool withText = button && !button->text().isEmpty();
        const bool box = qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button);
        if (withText && !box && button->isCheckable()) {
            // A tab: its text underlined, in the text's colour; white where the tab is dark (the
            // checked green segment of a style sheet, whose text colour the palette does not know).
            const int textWidth = qMin(width() - 4, button->fontMetrics().horizontalAdvance(button->text()));
            const int y = qMin(height() - 2, height() / 2 + button->fontMetrics().height() / 2 + 1);
            const bool dark =
                backgroundAt(button, QPoint(qMax(1, (width() - textWidth) / 2 - 2), y)).lightnessF() < 0.6;
            painter.setPen(QPen(dark ? QColor(Qt::white) : button->palette().color(QPalette::ButtonText),
                                qMax(1, scaledInt(2))));
            painter.drawLine((width() - textWidth) / 2, y, (width() + textWidth) / 2, y);
        } else if (withText && !box) {
            // A button with a text: the dark green border of the green buttons.
            const int pen = qMax(2, scaledInt(3));
            painter.setPen(QPen(kGreenBorder, pen));
            const QRectF r = QRectF(rect()).adjusted(pen / 2.0, pen / 2.0, -pen / 2.0, -pen / 2.0);
            const qreal radius = qMin<qreal>(qMin(r.width(), r.height()) / 2, scaledInt(22));
            painter.drawRoundedRect(r, radius, radius);
        } else {
            // An icon button, a check box, a tapped label or item: a dashed frame.
            painter.setPen(QPen(kDashedFrame, 1, Qt::DashLine));
            painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
};

class KeyboardRules : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::KeyPress:
            return keyPress(widget, static_cast<QKeyEvent *>(event));
        case QEvent::FocusIn:
            if (isControl(widget) && !styledFocus(widget)) {
                auto *mark =
                    widget->findChild<FocusMark *>(QLatin1String(kMarkName), Qt::FindDirectChildrenOnly);
                if (!mark)
                    mark = new FocusMark(widget);
                mark->follow();
                mark->show();
            }
            return false;
        case QEvent::Show:
            if (widget->property(kOverlayProperty).toBool())
                focusInto(widget);
            return false;
        case QEvent::FocusOut:
        case QEvent::Resize:
            if (auto *mark =
                    widget->findChild<FocusMark *>(QLatin1String(kMarkName), Qt::FindDirectChildrenOnly)) {
                if (event->type() == QEvent::FocusOut)
                    mark->hide();
                else
                    mark->follow();
            }
            return false;
        default:
            return false;
        }
    }

private:
    static bool keyPress(QWidget *widget, QKeyEvent *key)
    {
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return tabWithinOverlay(widget, key);
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if ((enter || key->key() == Qt::Key_Space) && widget->hasFocus() && isControl(widget)) {
            // A window that came by itself takes no Return; Space on its focused control is meant.
            if (enter && widget->window()->testAttribute(Qt::WA_ShowWithoutActivating))
                return true;
            auto *push = qobject_cast<QPushButton *>(widget);
            if (push && (push->autoDefault() || push->isDefault()) && enter)
                return false; // a dialog's button: Qt presses the focused one
            if (qobject_cast<QAbstractButton *>(widget) && !enter)
                return false; // Space: the button's own press and release
            if (!key->isAutoRepeat())
                press(widget);
            return true;
        }
        if (key->key() != Qt::Key_Escape || !widget->isWindow() || widget->windowType() == Qt::Popup ||
            widget->windowType() == Qt::ToolTip)
            return false;
        if (QObject *control = KeyboardUse::cancelControl(widget)) {
            press(control);
            return true;
        }
        if (QWidget *overlay = openOverlay(widget)) {
            overlay->close();
            return true;
        }
        if (qobject_cast<QDialog *>(widget))
            return false; // rejected as a dialog is (or kept, where the dialog says so)
        // A window that is itself tapped (the pill of a minimised class test) is the way back to
        // what it stands for: nothing to leave.
        if (qobject_cast<Tappable *>(widget) || widget->property(kStaysProperty).toBool())
            return false;
        widget->close();
        return true;
    }

    // While an overlay is open, Tab and Shift+Tab go round its own controls: the window under it
    // is darkened and out of reach of the mouse, and so of the keyboard.
    static bool tabWithinOverlay(QWidget *widget, QKeyEvent *key)
    {
        if (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
            return false; // Ctrl+Tab belongs to the control
        QWidget *overlay = openOverlay(widget->window());
        if (!overlay || (overlay->isAncestorOf(widget) && takesTab(widget)))
            return false;
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        if (QWidget *next = stepWithin(overlay, widget, forward))
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        else if (widget != overlay && !overlay->isAncestorOf(widget))
            overlay->setFocus(Qt::OtherFocusReason);
        return true;
    }
};

} // namespace

namespace KeyboardUse {

void install()
{
    static KeyboardRules *rules = nullptr;
    if (rules || !qApp)
        return;
    rules = new KeyboardRules(qApp);
    qApp->installEventFilter(rules);
}

void markCancel(QObject *control)
{
    if (control)
        control->setProperty(kCancelProperty, true);
}

void markStays(QWidget *window)
{
    if (window)
        window->setProperty(kStaysProperty, true);
}

void markOverlay(QWidget *overlay)
{
    if (overlay)
        overlay->setProperty(kOverlayProperty, true);
}

QObject *cancelControl(QWidget *window)
{
    // An overlay open over the window is left first.
    QWidget *overlay = openOverlay(window);
    const QList<QWidget *> widgets = (overlay ? overlay : window)->findChildren<QWidget *>();
    auto usable = [window](const QWidget *w) {
        return w->window() == window && w->isVisibleTo(window) && w->isEnabled() &&
               (qobject_cast<const QAbstractButton *>(w) || qobject_cast<Tappable *>(w));
    };
    for (QWidget *w : widgets) {
        if (w->property(kCancelProperty).toBool() && usable(w))
            return w;
    }
    return nullptr;
}

QWidget *focusMark(const QWidget *control)
{
    auto *mark = control->findChild<QWidget *>(QLatin1String(kMarkName), Qt::FindDirectChildrenOnly);
    return mark && mark->isVisible() ? mark : nullptr;
}

} // namespace KeyboardUse
