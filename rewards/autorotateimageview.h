#pragma once

#include <QLabel>
#include <QPixmap>

class QTimer;

// A label whose picture turns slowly and endlessly about its centre, 5 degrees every 100 ms once
// started: the ray of light behind a pet that has just grown. The turned picture's bounding box
// grows with the angle; scaled contents keep it filling the label.
class AutoRotateImageView : public QLabel
{
    Q_OBJECT
public:
    explicit AutoRotateImageView(QWidget *parent = nullptr);

    // Shown from the next step on.
    void setSourcePixmap(const QPixmap &pixmap);
    // There is no stop: the light turns as long as the view lives.
    void start();

public Q_SLOTS:
    // One step: shows the picture at the current angle, then turns the angle 5 degrees on.
    void onRotate();

private:
    QPixmap mSourcePixmap;
    int mAngle = 0;
    QTimer *mRotateTimer = nullptr;
};
