#pragma once

#include "foundation/iwidget.h"
#include "quiz/answeroption.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QPushButton;

// The row of answer buttons at the top of a result window: checked buttons show the right
// answer. Where a window enables the buttons the teacher picks the right answer with them, one
// button for single choice and true/false, several joined into one answer for multiple choice.
// The buttons start disabled, so a window that only shows the right answer does nothing more.
class RightAnswerWidget : public IWidget
{
    Q_OBJECT
public:
    explicit RightAnswerWidget(const QList<AnswerOption> &options, QWidget *parent = nullptr);

    // Checks the button of this answer only (none when no button has it). The picks of the
    // multi-select mode are not changed.
    void setRightAnswer(const QString &answer);
    // Checks the buttons of these values only.
    void setCheckedValues(const QStringList &values);
    void setButtonsEnabled(bool enabled);
    void setMultiSelect(bool multiSelect);
    void scale(float sx, float sy) override;

    QMap<QString, QPushButton *> buttons() const { return mButtons; }
    QList<AnswerOption> options() const { return mOptions; }
    bool multiSelect() const { return mMultiSelect; }
    QStringList selected() const { return mSelected; }

Q_SIGNALS:
    void right_answer_changed(QString rightAnswer);

public Q_SLOTS:
    void onBtnClickMapped(int index);

private:
    void uncheckAll();

    QMap<QString, QPushButton *> mButtons;
    QList<AnswerOption> mOptions;
    bool mMultiSelect = false;
    QStringList mSelected;
};
