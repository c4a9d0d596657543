/*
 * Scales a built window in two passes: scale() first takes a snapshot of each widget's and
 * layout's lengths with the two read() functions, then hands the snapshots to the two apply()
 * functions, which write the scaled values. Scaled values come from the snapshot, not from the
 * present state, so what one write changes elsewhere is not scaled again. Widgets and layouts
 * deleted between the passes are skipped. fitFactor() stands apart and only works out a ratio.
 */
#include "foundation/windowrelayout.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QWidget>

#include <cmath>
#include <vector>

namespace {

// Zero and negative values pass through, so a spacing of -1, which leaves the choice to the style,
// keeps its meaning. At 0.3 a length of 1 rounds to 0 and is raised to 1.
int scaledLength(int v, double factor)
{
    if (v <= 0)
        return v;
    // A hairline stays a hairline.
    return std::max(1, int(std::lround(v * factor)));
}

// Text sizes round down: a text that fitted its box at one rate fits the box scaled with it.
int scaledFontSize(double v, double factor)
{
    // The small addition keeps a product that floating point leaves a hair under a whole number
    // from dropping a size. 15 at 1.5 is 22.5 and gives 22, where scaledLength gives 23.
    return v <= 0 ? 0 : std::max(1, int(std::floor(v * factor + 1e-6)));
}

// Whether the length at `at` in `sheet` belongs to a font declaration ("font: 20px ...",
// "font-size: 20px").
bool inFontDeclaration(const QString &sheet, int at)
{
    const int start =
        std::max(sheet.lastIndexOf(QLatin1Char(';'), at), sheet.lastIndexOf(QLatin1Char('{'), at)) + 1;
    return sheet.midRef(start, at - start).trimmed().startsWith(QLatin1String("font"));
}

// QWIDGETSIZE_MAX is Qt's value for no limit; scaled down it would become a real one.
QSize scaledLimit(const QSize &s, double factor)
{
    return QSize(s.width() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : scaledLength(s.width(), factor),
                 s.height() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : scaledLength(s.height(), factor));
}

// Copies the sheet through, replacing each matched number and keeping its unit. A minus sign is
// not part of the match and stays in front. At 1.5, "font: 15px; padding: 15px" becomes "font:
// 22px; padding: 23px".
QString scaledSheet(const QString &sheet, double factor, double pointFactor)
{
    static const QRegularExpression length(QStringLiteral("(\\d+(?:\\.\\d+)?)(px|pt)\\b"));
    QString out;
    int from = 0;
    auto it = length.globalMatch(sheet);
    while (it.hasNext()) {
        const auto m = it.next();
        const bool points = m.capturedRef(2) == QLatin1String("pt");
        const double v = m.capturedRef(1).toDouble();
        const double f = points ? pointFactor : factor;
        const long scaled = inFontDeclaration(sheet, m.capturedStart()) ? scaledFontSize(v, f)
                            : v > 0                                     ? std::max(1L, std::lround(v * f))
                                                                        : 0L;
        out += sheet.midRef(from, m.capturedStart() - from);
        out += QString::number(scaled) + m.captured(2);
        from = m.capturedEnd();
    }
    out += sheet.midRef(from);
    return out;
}

struct WidgetLengths
{
    // Turns null if the widget is deleted while others are being written, which apply() checks.
    QPointer<QWidget> widget;
    QRect geometry;
    QSize minimum;
    QSize maximum;
    QString sheet;
    // An inherited font is left out: it follows the parent's, and setting it here would cut that
    // tie.
    bool ownFont = false;
    QFont font;
    QSize iconSize;
    // Item views' headers: the default, the least and each section's size.
    int defaultSection = -1;
    int minimumSection = -1;
    QVector<int> sections;
};

struct LayoutLengths
{
    QPointer<QLayout> layout;
    QMargins margins;
    int spacing = -1;
    int horizontalSpacing = -1;
    int verticalSpacing = -1;
    // Spacer items are not QObjects, so nothing clears these pointers when one is deleted; apply()
    // looks for them in the layout before using them.
    std::vector<std::pair<QSpacerItem *, QSize>> spacers;
};

WidgetLengths read(QWidget *w)
{
    WidgetLengths l;
    l.widget = w;
    l.geometry = w->geometry();
    l.minimum = w->minimumSize();
    l.maximum = w->maximumSize();
    l.sheet = w->styleSheet();
    l.ownFont = w->testAttribute(Qt::WA_SetFont);
    if (l.ownFont)
        l.font = w->font();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        l.iconSize = button->iconSize();
    else if (auto *view = qobject_cast<QAbstractItemView *>(w))
        l.iconSize = view->iconSize();
    if (auto *header = qobject_cast<QHeaderView *>(w)) {
        l.defaultSection = header->defaultSectionSize();
        l.minimumSection = header->minimumSectionSize();
        for (int i = 0; i < header->count(); ++i)
            l.sections.append(header->sectionSize(i));
    }
    return l;
}

LayoutLengths read(QLayout *layout)
{
    LayoutLengths l;
    l.layout = layout;
    l.margins = layout->contentsMargins();
    // A grid's spacing() is -1 when its two spacings differ, so they are read apart.
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        l.horizontalSpacing = grid->horizontalSpacing();
        l.verticalSpacing = grid->verticalSpacing();
    } else {
        l.spacing = layout->spacing();
    }
    for (int i = 0; i < layout->count(); ++i) {
        if (QSpacerItem *spacer = layout->itemAt(i)->spacerItem())
            l.spacers.emplace_back(spacer, spacer->sizeHint());
    }
    return l;
}

void apply(const WidgetLengths &l, double factor, double pointFactor, bool isWindow)
{
    QWidget *w = l.widget;
    if (!w)
        return;
    // Least first when shrinking, most first when growing: the limits never cross on the way.
    const QSize minimum = scaledLimit(l.minimum, factor);
    const QSize maximum = scaledLimit(l.maximum, factor);
    if (factor < 1) {
        w->setMinimumSize(minimum);
        w->setMaximumSize(maximum);
    } else {
        w->setMaximumSize(maximum);
        w->setMinimumSize(minimum);
    }
    if (l.ownFont) {
        QFont font = l.font;
        // A QFont holds its size in pixels or in points, and the unset one reads -1; points take
        // their own factor.
        if (font.pixelSize() > 0)
            font.setPixelSize(scaledFontSize(font.pixelSize(), factor));
        else if (font.pointSizeF() > 0)
            font.setPointSize(scaledFontSize(font.pointSizeF(), pointFactor));
        w->setFont(font);
    }
    if (!l.sheet.isEmpty())
        w->setStyleSheet(scaledSheet(l.sheet, factor, pointFactor));
    if (l.iconSize.isValid()) {
        const QSize icon(scaledLength(l.iconSize.width(), factor), scaledLength(l.iconSize.height(), factor));
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            button->setIconSize(icon);
        else if (auto *view = qobject_cast<QAbstractItemView *>(w))
            view->setIconSize(icon);
    }
    if (auto *header = qobject_cast<QHeaderView *>(w)) {
        header->setMinimumSectionSize(scaledLength(l.minimumSection, factor));
        header->setDefaultSectionSize(scaledLength(l.defaultSection, factor));
        // The default size is every section's from here; those sized apart are sized again.
        for (int i = 0; i < l.sections.size() && i < header->count(); ++i) {
            // Stretch and ResizeToContents sections are left out, as the header works out their
            // sizes itself.
            if (l.sections.at(i) != l.defaultSection &&
                (header->sectionResizeMode(i) == QHeaderView::Interactive ||
                 header->sectionResizeMode(i) == QHeaderView::Fixed))
                header->resizeSection(i, scaledLength(l.sections.at(i), factor));
        }
    }
    // Written after the limits, since a resize is clamped to them. The position does not go
    // through scaledLength, which would leave a negative coordinate unscaled: -10 at 1.5 must
    // become -15.
    const QRect &g = l.geometry;
    const QSize size(scaledLength(g.width(), factor), scaledLength(g.height(), factor));
    if (isWindow)
        w->resize(size);
    else
        w->setGeometry(
            QRect(QPoint(int(std::lround(g.x() * factor)), int(std::lround(g.y() * factor))), size));
}

void apply(const LayoutLengths &l, double factor)
{
    QLayout *layout = l.layout;
    if (!layout)
        return;
    const QMargins &m = l.margins;
    layout->setContentsMargins(scaledLength(m.left(), factor), scaledLength(m.top(), factor),
                               scaledLength(m.right(), factor), scaledLength(m.bottom(), factor));
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        grid->setHorizontalSpacing(scaledLength(l.horizontalSpacing, factor));
        grid->setVerticalSpacing(scaledLength(l.verticalSpacing, factor));
    } else if (l.spacing >= 0) {
        layout->setSpacing(scaledLength(l.spacing, factor));
    }
    for (const auto &[spacer, size] : l.spacers) {
        // A layout its owner rebuilt meanwhile holds other items.
        bool held = false;
        for (int i = 0; i < layout->count() && !held; ++i)
            held = layout->itemAt(i)->spacerItem() == spacer;
        if (!held)
            continue;
        // changeSize() falls back to Minimum policies when none are given, so the present ones are
        // passed along.
        const QSizePolicy policy = spacer->sizePolicy();
        spacer->changeSize(scaledLength(size.width(), factor), scaledLength(size.height(), factor),
                           policy.horizontalPolicy(), policy.verticalPolicy());
    }
    // Changed spacers take effect only once the layout drops its cached sizes.
    layout->invalidate();
}

} // namespace

void WindowRelayout::scale(QWidget *window, double factor, double pointFactor)
{
    if (!window || (std::abs(factor - 1.0) < 1e-3 && std::abs(pointFactor - 1.0) < 1e-3))
        return;
    // Every length is read before any is written: a widget that lays its children out again from
    // the new rate as it is resized sets what this would set, not that scaled once more.
    std::vector<WidgetLengths> widgets;
    std::vector<LayoutLengths> layouts;
    const bool ownSize = !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    if (ownSize)
        widgets.push_back(read(window));
    if (window->layout())
        layouts.push_back(read(window->layout()));
    const auto children = window->findChildren<QWidget *>();
    for (QWidget *w : children) {
        // A window of its own (a dialog owned by this one) is laid out on its own turn.
        if (w->isWindow())
            continue;
        // findChildren() goes all the way down, so it also returns the contents of an owned
        // dialog, which are not windows themselves; the walk up the parents finds the dialog
        // between.
        bool inOtherWindow = false;
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            inOtherWindow = inOtherWindow || p->isWindow();
        if (inOtherWindow)
            continue;
        widgets.push_back(read(w));
        if (w->layout())
            layouts.push_back(read(w->layout()));
    }
    // The count is fixed first because the loop appends to the same vector. The nested search is
    // recursive, so appended layouts need no search of their own.
    const size_t ownLayouts = layouts.size();
    for (size_t i = 0; i < ownLayouts; ++i) {
        const auto nested = layouts[i].layout->findChildren<QLayout *>();
        for (QLayout *inner : nested)
            layouts.push_back(read(inner));
    }
    // Layouts place their widgets again themselves; the geometry written here is what moves
    // widgets placed by hand.
    for (const WidgetLengths &l : widgets)
        apply(l, factor, pointFactor, l.widget == window);
    for (const LayoutLengths &l : layouts)
        apply(l, factor);
}

// An empty size on either side gives 1, which also avoids dividing by zero. A 1200x900 window in
// 1000x600 gives the least of 1, 0.83 and 0.67, so 0.67.
double WindowRelayout::fitFactor(const QSize &size, const QSize &available)
{
    if (size.isEmpty() || available.isEmpty())
        return 1.0;
    return std::min(
        {1.0, double(available.width()) / size.width(), double(available.height()) / size.height()});
}
