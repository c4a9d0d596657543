#pragma once

#include <QWidget>

// The podium under a seat plan: a brown trapezoid with "讲台", so the teacher sees which side of
// the plan faces the front of the room.
class TeacherSeat : public QWidget
{
    Q_OBJECT
public:
    explicit TeacherSeat(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
