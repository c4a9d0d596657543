#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// One digit of a time setting: a plus button above the number and a minus button below it.
// The digit wraps round its range in both directions.
class NumberSelector : public QWidget
{
    Q_OBJECT
public:
    explicit NumberSelector(QWidget *parent = nullptr);
    ~NumberSelector() override;

    int value() const { return mValue; }
    // Values outside the range are ignored: the digit keeps what it shows.
    void setValue(int v);
    // Needs min below max; the current value is left as it is.
    void setRange(int min, int max);
    void setButtonsVisible(bool visible);

public Q_SLOTS:
    void on_btnAdd_clicked();
    void on_btnSub_clicked();

private:
    void showValue();

    int mValue = 0;
    int mMin = 0;
    int mMax = 9;
    QPushButton *mBtnAdd = nullptr;
    QPushButton *mBtnSub = nullptr;
    QLabel *mLabelNumber = nullptr;
};
