#pragma once

#include <QString>

class BadgeChoice;
class QPlainTextEdit;
class QPoint;
class QPushButton;
class QRect;
class QWidget;

// The controls that the last step of choosing a badge and the badge history's modify pop-up
// share, built alike in both: the "-" value "+" steppers, the green answer button, the grey remark
// box and its length limit, and the refusal of points outside the reason's bounds. Geometries
// are in design units.
class BadgeDetailControls
{
public:
    enum class StepperEnd { Left, Middle, Right };

    // A caption followed by "-", the value and "+".
    struct Stepper
    {
        QPushButton *sub = nullptr;
        QPushButton *value = nullptr;
        QPushButton *add = nullptr;

        // The value shown, and a sign enabled only where it leads somewhere.
        void show(int number, bool canSub, bool canAdd) const;
    };

    static QString stepperStyle(StepperEnd end, int fontSize);
    static QPushButton *button(QWidget *parent, const QString &name, const QString &text, const QRect &design,
                               const QString &style);
    // A caption 40 high and captionWidth wide at topLeft, then the buttons "btnSub<kind>",
    // "btn<kind>" and "btnAdd<kind>" beside it.
    static Stepper stepper(QWidget *parent, const QString &caption, int captionWidth, const QPoint &topLeft,
                           const QString &kind);
    // "每个积分" and its stepper in a box of their own ("pointContainer") at design.
    static Stepper pointStepper(QWidget *parent, const QRect &design);
    // The green button at the step's right end that hands the choice on.
    static QPushButton *answerButton(QWidget *parent, const QString &text);
    // The remark box ("remarkBox") of width design units below the steppers, and in it the
    // plain-text editor ("editRemark").
    static QPlainTextEdit *remarkEditor(QWidget *parent, int width);
    // Cuts a remark over the length limit back to it, the cursor kept where it was as far as
    // the cut allows. Returns whether it cut.
    static bool keepRemarkShort(QPlainTextEdit *remark);
    // False, after telling the teacher, for points outside the bounds: the step stays open so
    // that they can be stepped back.
    static bool acceptPoints(const BadgeChoice &choice);
};
