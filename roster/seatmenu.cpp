/*
 * Builds a popup of three text buttons, parted by thin lines, on a half-transparent rounded panel.
 * Two helpers make the buttons and the lines; the constructor stacks them downwards, placing each
 * from the geometry of the one above, and fits the window to the last. A click emits that button's
 * signal and then closes the menu, which also destroys it, so one menu serves one choice.
 */
#include "roster/seatmenu.h"

#include "foundation/compositorshape.h"
#include "foundation/scale.h"
#include "roster/teammemberdisplaywidget.h"

#include <QLabel>
#include <QPushButton>

namespace {

QPushButton *seatMenuButton(QWidget *parent, const QString &text, int y)
{
    auto *button = new QPushButton(text, parent);
    button->setStyleSheet(
        QStringLiteral("border: none; background: transparent; color: white; font: %1px Microsoft Yahei;")
            .arg(scaledFontPixelSize(20)));
    button->setGeometry(scaledInt(10), y, scaledInt(180), scaledInt(40));
    // Reachable with the Tab key, but a click does not move the focus onto the button.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QWidget *seatMenuLine(QWidget *parent, int y)
{
    auto *line = new QWidget(parent);
    line->setStyleSheet(QStringLiteral("background: #cccccc;"));
    line->setGeometry(0, y, scaledInt(200), 1);
    return line;
}

} // namespace

SeatMenu::SeatMenu(TeamMemberDisplayWidget *parent) : QWidget(parent)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // Without this the window's own background would fill the corners outside the panel's
    // rounding.
    setAttribute(Qt::WA_TranslucentBackground);

    auto *panel = new QLabel(this);
    panel->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128); border-radius:10px"));
    // The 10 matches the border-radius in the panel's style; change both together.
    CompositorShape::keepCutToPanel(this, panel, 10);
    panel->setGeometry(0, 0, scaledInt(200), scaledInt(142));

    // Each item sits one pixel below the line under the item before it, whatever the scale.
    QPushButton *leader = seatMenuButton(this, QStringLiteral("设为组长"), scaledInt(10));
    QWidget *first = seatMenuLine(this, leader->geometry().bottom() + 1);
    QPushButton *space = seatMenuButton(this, QStringLiteral("设为空位"), first->geometry().bottom() + 1);
    QWidget *second = seatMenuLine(this, space->geometry().bottom() + 1);
    QPushButton *reset = seatMenuButton(this, QStringLiteral("重置"), second->geometry().bottom() + 1);
    // bottom() is the last row inside a rectangle, hence each + 1. At scale 1 the buttons start at
    // 10, 51 and 92, the last ends at row 131, and the window is 142 high, like the panel.
    setFixedSize(scaledInt(200), reset->geometry().bottom() + 1 + scaledInt(10));

    connect(leader, &QPushButton::clicked, this, [this] {
        // Emitted before close(), so directly connected slots run while the menu still exists.
        emit set_as_team_leader();
        close();
    });
    connect(space, &QPushButton::clicked, this, [this] {
        emit set_as_space();
        close();
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        emit delete_student();
        close();
    });
}
