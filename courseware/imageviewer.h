#pragma once

#include "courseware/fileviewer.h"

#include <optional>

class ImageWidget;
class QPushButton;

// The window that shows a picture pushed from the teacher's phone: the picture canvas and under
// it a row of four buttons (larger, smaller, turn left, turn right).
class ImageViewer : public FileViewer
{
    Q_OBJECT
public:
    explicit ImageViewer(QWidget *parent = nullptr);
    ~ImageViewer() override;

    // The scale one zoom step leads to, or nothing at the limit. Zooming in stops once the scale
    // is above 3.0 and zooming out once it is below 0.2, so either limit is passed by one step.
    static std::optional<float> zoomedIn(float scale);
    static std::optional<float> zoomedOut(float scale);

    // Shows the picture in the file, its format told by its content, decoded for the screen (a
    // large one off the GUI thread); a file that cannot be read or is too large to show leaves a
    // message on the canvas.
    void loadImage(const QString &path);

    ImageWidget *imageWidget() const { return mImage; }

public Q_SLOTS:
    void ZoomIn();
    void ZoomOut();
    // Fits the picture into the canvas again, whatever zoom was chosen.
    void AutoFit();
    void AntiRotate();
    void Rotate();

private:
    QPushButton *addControl(const QString &icon, const QString &name);

    ImageWidget *mImage;
};
