#pragma once

#include <QList>
#include <QWidget>

class QPushButton;

// A stepped slider: one round button per value on a grey track, each a little larger than the
// one before, the chosen one green.
class MySlider : public QWidget
{
    Q_OBJECT
public:
    explicit MySlider(QWidget *parent = nullptr);

    int value() const { return mValue; }
    int minimum() const { return mMinimum; }
    int maximum() const { return mMaximum; }
    const QList<QPushButton *> &buttons() const { return mButtons; }

Q_SIGNALS:
    // Only for a choice by the user, not for setValue.
    void valueChanged(int value);

public Q_SLOTS:
    void setValue(int value);
    void onBtnMapped(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void checkOnly(int index);

    QList<QPushButton *> mButtons;
    int mValue = 1;
    int mMinimum = 1;
    int mMaximum = 5;
    int mTotalWidth = 0;
    QWidget *mLine = nullptr;
};
