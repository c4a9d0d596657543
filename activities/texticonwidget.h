#pragma once

#include <QWidget>

class QCheckBox;
class QPushButton;

// One common title in the election's title bubble: the title and a check mark that switch on
// and off together. Every toggle, on or off, is a pick.
class TextIconWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TextIconWidget(QWidget *parent = nullptr);
    ~TextIconWidget() override;

    void setText(const QString &text);
    QString text() const;
    // Switches the row on or off without the row reporting it.
    void setChecked(bool checked);

    QPushButton *button() const { return mButton; }
    QCheckBox *checkBox() const { return mCheckBox; }

Q_SIGNALS:
    void clicked(bool checked);

private:
    QPushButton *mButton = nullptr;
    QCheckBox *mCheckBox = nullptr;
};
