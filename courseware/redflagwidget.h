#pragma once

#include <QWidget>

// One card of the board's honour roll: a picture with its caption on a band below it.
class RedflagWidget : public QWidget
{
    Q_OBJECT
public:
    RedflagWidget(const QString &picturePath, const QString &caption, QWidget *parent = nullptr);
};
