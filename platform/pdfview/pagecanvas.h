#pragma once

#include <QImage>
#include <QWidget>

// Paints one rendered page at its own size. It shares the image with the page cache rather
// than converting it to a pixmap, so a shown page is held in memory once.
class PageCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit PageCanvas(QWidget *parent = nullptr);

    // Shows the image (its device pixel ratio gives the logical size); a null image hides it.
    void setImage(const QImage &image);
    QImage image() const { return mImage; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage mImage;
};
