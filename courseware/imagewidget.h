#pragma once

#include <QPixmap>
#include <QSize>
#include <QTransform>
#include <QWidget>

// A canvas for one picture: a picture larger than the canvas is fitted into it, a smaller one is
// never enlarged, and either is centred. The viewer may instead set a scale of its own and turn
// the picture by any angle about the canvas centre.
class ImageWidget : public QWidget
{
    Q_OBJECT
public:
    // Where a picture lands on the canvas and the scale it is drawn at.
    struct Placement
    {
        QTransform transform;
        float scale = 1.0f;
    };

    explicit ImageWidget(QWidget *parent = nullptr);

    // The painter's transform for a picture of pictureSize on a canvas of canvasSize. With autoFit
    // the scale passed in is ignored and the fitted one returned: 1 when the picture fits as it is,
    // else the smaller of the two ratios. The fit measures the unturned picture, also when it is
    // turned a quarter: the turned picture may then overhang the canvas.
    static Placement placement(const QSize &canvasSize, const QSize &pictureSize, bool autoFit, float scale,
                               int rotation);

    void setPixmap(const QPixmap &pixmap);
    void setAutoFit(bool autoFit);
    void setRotation(int degrees);
    // Switches fitting off: the picture keeps this scale however the canvas is resized.
    void setScale(float scale);

    QPixmap pixmap() const { return mPixmap; }
    // With autoFit on, the factor of the last paint.
    float scale() const { return mScale; }
    int rotation() const { return mRotation; }
    bool autoFit() const { return mAutoFit; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap mPixmap;
    float mScale = 1.0f;
    int mRotation = 0;
    bool mAutoFit = true;
};
