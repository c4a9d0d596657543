#pragma once

#include <QWidget>

class ILabel;

// One row of the class choice: a marker picture and a text. A class row shows its tick and turns
// green while checked; a radio-style row (a team type) swaps an empty ring for a filled one.
// Tapping an unchecked row checks it and reports it; tapping a checked row does nothing, so the
// owner unchecks the others.
class ClassItem : public QWidget
{
    Q_OBJECT
public:
    explicit ClassItem(bool radioStyle, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    void setChecked(bool on);
    bool isChecked() const { return mChecked; }
    bool isRadioStyle() const { return mRadioStyle; }

Q_SIGNALS:
    void checked();

public Q_SLOTS:
    void onClicked();

private:
    bool mRadioStyle;
    bool mChecked = false;
    ILabel *mIcon = nullptr;
    ILabel *mText = nullptr;
};
