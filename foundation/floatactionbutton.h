#pragma once

#include "foundation/tappable.h"

#include <QPoint>
#include <QString>
#include <QWidget>

// A small always-on-top button that the user drags anywhere on the screen. A drag starts once
// the window would move by more than 5 px along either axis and then suppresses the click.
// A remembering button writes every new position under its key; its creator reads the last one
// with Settings::floatActionPos and moves it there.
class FloatActionButton : public QWidget, public Tappable
{
    Q_OBJECT
    Q_INTERFACES(Tappable)
public:
    void tap() override { Q_EMIT clicked(); }
    FloatActionButton(bool savePosition, const QString &key, QWidget *parent = nullptr);

    // A parentless button showing the picture at its scaled size.
    static FloatActionButton *createFromImage(const QString &imagePath, bool savePosition,
                                              const QString &key);
    // A parentless button that adopts the widget at (0, 0) and takes its size.
    static FloatActionButton *createFromWidget(QWidget *widget, bool savePosition, const QString &key);

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPoint mDragOffset;
    bool mMoved = false;
    bool mSavePosition = false;
    QString mKey;
};
