#pragma once

#include <QPixmap>
#include <QSize>
#include <QTransform>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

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
    ~ImageWidget() override;

    // The painter's transform for a picture of pictureSize on a canvas of canvasSize. With autoFit
    // the scale passed in is ignored and the fitted one returned: 1 when the picture fits as it is,
    // else the smaller of the two ratios. The fit measures the unturned picture, also when it is
    // turned a quarter: the turned picture may then overhang the canvas.
    static Placement placement(const QSize &canvasSize, const QSize &pictureSize, bool autoFit, float scale,
                               int rotation);

    void setPixmap(const QPixmap &pixmap);
    // Shows the picture in the file (format told by its content), decoded for the screen: no
    // larger than the screen, within a memory bound, off the GUI thread when it is large (the
    // canvas stays empty meanwhile). A picture that cannot be shown (damaged, too large) leaves
    // the canvas with a message saying so. `shown`, when given, runs once the outcome is known:
    // true when the picture is on the canvas. A later call or setPixmap supersedes a pending one,
    // and the canvas's end cancels it: its decode stops.
    void loadFile(const QString &path, std::function<void(bool)> shown = {});
    // Text drawn in the canvas's centre while it has no picture; empty for none.
    void setMessage(const QString &text);
    QString message() const { return mMessage; }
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
    QString mMessage;
    // Counts loads, so that the result of a superseded one is dropped.
    int mLoad = 0;
    // The decode under way on the pool, if any.
    std::shared_ptr<std::atomic<bool>> mPending;
    float mScale = 1.0f;
    int mRotation = 0;
    bool mAutoFit = true;
};
