#pragma once

#include <QList>
#include <QWidget>

class PieItem;

// A pie chart with a leader line and "label value" beside every slice.
class PieWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PieWidget(QWidget *parent = nullptr);
    ~PieWidget() override;

    // Takes the items over (deleting the ones held before); negative values become 0. Does not
    // repaint: the caller shows the chart.
    void setData(QList<PieItem *> items);

    const QList<PieItem *> &items() const { return mItems; }
    int total() const { return mTotal; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<PieItem *> mItems;
    int mTotal = 0;
};
