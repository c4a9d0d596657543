#pragma once

#include "foundation/iwidget.h"
#include "foundation/scaledimage.h"

class QLabel;

// A pet's card: its picture above its name. The adoption dialog shows each pet of the catalogue
// on one (plain look: a coloured border round a 196-unit picture); the history of raised pets
// shows each finished pet on one (finished look: a golden frame picture round a 160-unit
// picture). clicked() comes from IWidget.
class PetAdoptItem : public IWidget
{
    Q_OBJECT
public:
    PetAdoptItem(bool finishedStyle, QWidget *parent = nullptr);

    // A picture file that does not exist leaves the picture empty; the name still shows.
    void setData(const QString &imagePath, const QString &name, const QString &backgroundColor,
                 const QString &borderColor);

    bool isFinishedStyle() const { return mFinishedStyle; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The pet picture being read for the card.
    ScaledImage::CancelFlag mPictureRead;
    // Lies over the panel and draws the card's frame; transparent to clicks, which reach the card.
    QWidget *mFrameWidget = nullptr;
    QWidget *mPanel = nullptr;
    QLabel *mImageLabel = nullptr;
    QLabel *mNameLabel = nullptr;
    bool mFinishedStyle = false;
};
