#pragma once

#include <QColor>
#include <QImage>
#include <QLine>
#include <QList>
#include <QPoint>
#include <QVector>
#include <QWidget>

#include <functional>

struct PenStroke;

// A transparent always-on-top window over the whole screen to draw on with the pointer, with a
// small tool bar at the bottom centre: pen colour, pen width, clear, exit, and a mouse button
// that hides the board behind a floating pen button until the teacher wants it back. The
// drawing lives in memory only and goes with the board when it closes.
class ScreenBoard : public QWidget
{
    Q_OBJECT
public:
    explicit ScreenBoard(QWidget *parent = nullptr);
    ~ScreenBoard() override;

    // Asks for a new pen colour: the initial colour, the parent and the title in, an invalid
    // colour when the teacher cancels. Unset, the platform colour dialog asks.
    using ColorPicker = std::function<QColor(const QColor &initial, QWidget *parent, const QString &title)>;
    static void setColorPicker(ColorPicker picker);

    QColor penColor() const { return mPenColor; }
    int penWidth() const { return mPenWidth; }
    const QList<PenStroke *> &strokes() const { return mStrokes; }
    const QVector<QLine> &lines() const { return mLines; }

public Q_SLOTS:
    void onPenColorClicked();
    void onPenWidthClicked();
    void onPenWidthMapped(int width);
    void onClearClicked();
    void onMouseClicked();
    void onPenClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildToolBar();
    QRect containerRect() const;
    void appendSegment(const QPoint &to);
    void closeCurrentStroke();
    void clearStrokes();
    void ensureCache();

    QColor mPenColor = QColor(Qt::red);
    int mPenWidth = 7;
    QList<PenStroke *> mStrokes;
    QVector<QLine> mLines;
    QPoint mLastPoint;

    // The whole drawing on its background, kept up to date segment by segment, so that a move
    // repaints only around its new segment instead of painting every stroke again.
    QImage mCache;
};
