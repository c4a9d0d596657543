#pragma once

#include "foundation/iwidget.h"
#include "quiz/histogrambar.h"
#include "quiz/histogramgeometry.h"

#include <QColor>
#include <QList>
#include <QString>

// The bar chart of the result windows: the answer distribution (mode 0, one bar per answer)
// or the time distribution (mode 1, right answers stacked under wrong ones per time bucket).
// It draws itself; a release on a bar's column reports the bar, so that a window can list the
// students behind an answer. Where things go is HistogramGeometry's business.
class HistogramWidget : public IWidget
{
    Q_OBJECT
public:
    explicit HistogramWidget(QWidget *parent = nullptr);

    void setBars(const QList<HistogramBar> &bars);
    void setTitle(const QString &title);
    void setCaption(const QString &caption);
    void setUnitText(const QString &unitText);
    void setAxisTitle(const QString &axisTitle);
    void setMode(int mode);

    // Geometry from the base geometry, and text sized for the tighter of the two factors.
    void scale(float sx, float sy) override;

    QString caption() const { return mCaption; }
    QString unitText() const { return mUnitText; }
    QString axisTitle() const { return mAxisTitle; }
    QString title() const { return mTitle; }
    int mode() const { return mMode; }
    int gridLineCount() const { return mGridLineCount; }
    QColor rightColor() const { return mRightColor; }
    QColor baseColor() const { return mBaseColor; }
    QList<HistogramBar> bars() const { return mBars; }
    float textScale() const { return mTextScale; }
    // The painter's font at the current text scale.
    QFont chartFont() const;
    // The chart's geometry, its scale's label column as wide as its widest number.
    HistogramGeometry chartGeometry() const;

Q_SIGNALS:
    void item_click(int index, QString text);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString mCaption;
    QString mUnitText;
    QString mAxisTitle;
    QString mTitle;
    int mMode = 1;
    const int mGridLineCount = 2;
    QColor mRightColor{164, 250, 3};
    QColor mBaseColor{240, 240, 240};
    QList<HistogramBar> mBars;
    float mTextScale = 1.0f;
};
