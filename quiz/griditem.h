#pragma once

#include "foundation/iwidget.h"

#include <QPixmap>
#include <QString>

// A cell of the student grid: the photo with the name under it.
class GridItem : public IWidget
{
    Q_OBJECT
public:
    GridItem(const QString &name, const QPixmap &picture, QWidget *parent = nullptr);

    // The photo shown, fitted into the cell keeping its shape.
    void setPicture(const QPixmap &picture);

    // The cell and both of its labels, fonts included.
    void scale(float sx, float sy) override;

private:
    // The whole name: the label shows as much of it as its width holds, cut at the end with "…".
    QString mName;
};
