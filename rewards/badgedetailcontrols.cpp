/*
 * Builds the controls for setting a badge's count, points and remark, and holds the two checks
 * that go with them. Every button is made through one helper, which scales design coordinates and
 * sets the name, style and focus rule; a stepper is a caption followed by three such buttons.
 * Nothing here stores a choice: the caller passes numbers and limits in, and the remark and points
 * checks lean on BadgeChoice for their rules.
 */
#include "rewards/badgedetailcontrols.h"

#include "foundation/modalquestion.h"
#include "foundation/scale.h"
#include "rewards/badgechoice.h"

#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QSignalBlocker>
#include <QTextCursor>

// Only displays what it is given, so the caller has to call it again after each change of the
// number or its limits.
void BadgeDetailControls::Stepper::show(int number, bool canSub, bool canAdd) const
{
    sub->setEnabled(canSub);
    add->setEnabled(canAdd);
    value->setText(QString::number(number));
}

QString BadgeDetailControls::stepperStyle(StepperEnd end, int fontSize)
{
    QString border = QStringLiteral("border: 1px solid #cccccc;");
    // Only the stepper's outer corners are round; the inner ones stay square whatever rounding a
    // window's own sheet gives its buttons.
    QString corners = QStringLiteral("border-radius: 0px;");
    // One arg call fills both places of %1, so the two corners of an end share a radius.
    if (end == StepperEnd::Left)
        corners += QStringLiteral(" border-top-left-radius: %1px; border-bottom-left-radius: %1px;");
    else if (end == StepperEnd::Right)
        corners += QStringLiteral(" border-top-right-radius: %1px; border-bottom-right-radius: %1px;");
    else // the value between the signs shares their borders
        border = QStringLiteral("border-top: 1px solid #cccccc; border-bottom: 1px solid #cccccc; "
                                "border-left: none; border-right: none;");
    // The radius must already be filled in when the corners are inserted. A %1 left in them would
    // be the lowest place remaining, and the font size meant for %3 would land there.
    return QStringLiteral("QPushButton { background-color: white; %1 %2 color: #333333; font-size: %3px; }"
                          "QPushButton:pressed { background-color: #cccccc; }"
                          "QPushButton:disabled { color: #cccccc; }")
        // The middle piece has no corners to round: a text without a place takes no argument.
        .arg(border, end == StepperEnd::Middle ? corners : corners.arg(scaledInt(5)))
        .arg(scaledFontPixelSize(fontSize));
}

QPushButton *BadgeDetailControls::button(QWidget *parent, const QString &name, const QString &text,
                                         const QRect &design, const QString &style)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(scaledRect(design));
    button->setStyleSheet(style);
    // With focus by Tab only, a click on the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

BadgeDetailControls::Stepper BadgeDetailControls::stepper(QWidget *parent, const QString &caption,
                                                          int captionWidth, const QPoint &topLeft,
                                                          const QString &kind)
{
    auto *label = new QLabel(caption, parent);
    label->setGeometry(scaledRect(QRect(topLeft, QSize(captionWidth, 40))));
    label->setStyleSheet(QStringLiteral("color: #333333; font-size: %1px; background: transparent;")
                             .arg(scaledFontPixelSize(16)));
    // The three pieces touch and take 130 units after the caption. With a caption 70 wide at x 0,
    // minus spans 70 to 110, the value 110 to 160 and plus 160 to 200.
    const int x = topLeft.x() + captionWidth;
    const int y = topLeft.y();
    Stepper s;
    // The kind completes the object names: "Point" gives btnSubPoint, btnPoint and btnAddPoint.
    s.sub = button(parent, QStringLiteral("btnSub") + kind, QStringLiteral("-"), QRect(x, y, 40, 40),
                   stepperStyle(StepperEnd::Left, 28));
    s.value = button(parent, QStringLiteral("btn") + kind, QString(), QRect(x + 40, y, 50, 40),
                     stepperStyle(StepperEnd::Middle, 20));
    s.add = button(parent, QStringLiteral("btnAdd") + kind, QStringLiteral("+"), QRect(x + 90, y, 40, 40),
                   stepperStyle(StepperEnd::Right, 28));
    return s;
}

BadgeDetailControls::Stepper BadgeDetailControls::pointStepper(QWidget *parent, const QRect &design)
{
    auto *container = new QWidget(parent);
    container->setObjectName(QStringLiteral("pointContainer"));
    container->setGeometry(scaledRect(design));
    // The stepper starts at the container's own origin, so it moves and hides with the container.
    // It needs 70 + 130 = 200 by 40 design units; a smaller rectangle would clip it.
    return stepper(container, QStringLiteral("每个积分"), 70, QPoint(0, 0), QStringLiteral("Point"));
}

QPushButton *BadgeDetailControls::answerButton(QWidget *parent, const QString &text)
{
    return button(parent, QStringLiteral("btnIssue"), text, QRect(610, 20, 80, 40),
                  QStringLiteral("QPushButton { background-color: #00BA7C; border: none; color: white; "
                                 "font-size: %1px; }"
                                 "QPushButton:pressed { background-color: #00FA7C; }")
                      .arg(scaledFontPixelSize(18)));
}

QPlainTextEdit *BadgeDetailControls::remarkEditor(QWidget *parent, int width)
{
    auto *box = new QLabel(parent);
    box->setObjectName(QStringLiteral("remarkBox"));
    box->setGeometry(scaledRect(QRect(20, 120, width, 80)));
    // The #remarkBox selector keeps this style on the box; without it the grey and the rounding
    // would also pass down to the editor inside.
    box->setStyleSheet(
        QStringLiteral("#remarkBox { background-color: #E8E8E8; border-radius: %1px; }").arg(scaledInt(10)));
    auto *remark = new QPlainTextEdit(box);
    remark->setObjectName(QStringLiteral("editRemark"));
    // The editor sits 10 units inside the box on every side: a width of 400 gives an editor of 380
    // by 60 in a box of 400 by 80. It is the box's child and is deleted with it.
    remark->setGeometry(scaledRect(QRect(10, 10, width - 20, 60)));
    remark->setFrameShape(QFrame::NoFrame);
    // Plain text only: a pasted rich text arrives as its words.
    remark->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; "
                                         "color: #333333; font-size: %1px; }")
                              .arg(scaledFontPixelSize(18)));
    return remark;
}

bool BadgeDetailControls::keepRemarkShort(QPlainTextEdit *remark)
{
    const QString text = remark->toPlainText();
    // A text of exactly 64 units is left alone, which also spares its undo history, as setting the
    // text anew would clear it.
    if (text.size() <= BadgeChoice::kMaxRemarkLength)
        return false;
    int cursor = 0;
    const QString cut = BadgeChoice::limitRemark(text, remark->textCursor().position(), &cursor);
    {
        // The text set back is short already: one pass is enough.
        const QSignalBlocker blocker(remark);
        remark->setPlainText(cut);
    }
    // Setting the text sends the cursor to the start, so it is put back afterwards, at the place
    // worked out for the shortened text. textCursor() returns a copy, and moving it shows only
    // once it is set again.
    QTextCursor c = remark->textCursor();
    c.setPosition(cursor);
    remark->setTextCursor(c);
    return true;
}

bool BadgeDetailControls::acceptPoints(const BadgeChoice &choice)
{
    // Both bounds count as inside: with 1 to 5, points of 5 pass, while 8 brings up the message
    // and returns false.
    if (choice.pointsInRange())
        return true;
    // The box has no parent window to keep it in front, so the stay-on-top flag does that.
    ModalQuestion::exec(new QMessageBox(QMessageBox::Information, QStringLiteral("提示"),
                                        QStringLiteral("分数超出范围，不能颁发"), QMessageBox::Ok, nullptr,
                                        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint));
    return false;
}
