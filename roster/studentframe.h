#pragma once

#include <QWidget>

// The dashed box around the member page's roster grid and its filter column.
class StudentFrame : public QWidget
{
    Q_OBJECT
public:
    explicit StudentFrame(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
