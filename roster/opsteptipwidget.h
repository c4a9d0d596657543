#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// One station of the seat-chart wizard's step bar: a numbered circle with the step's title
// below it. Steps already reached are drawn green and black, the others grey.
class OpStepTipWidget : public QWidget
{
    Q_OBJECT
public:
    OpStepTipWidget(int number, const QString &title, QWidget *parent = nullptr);

    void setActive(bool active);

    QLabel *numberLabel() const { return mNumber; }
    QLabel *titleLabel() const { return mTitle; }

private:
    QLabel *mNumber = nullptr;
    QLabel *mTitle = nullptr;
};
