#pragma once

#include "activities/electitemgroup.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPushButton;
class QVBoxLayout;
class TextIconWidget;

// The two columns of the common-titles bubble: categories on the left, the chosen category's
// titles on the right. The title that was in the field when the bubble opened is shown on.
class CommonElectWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CommonElectWidget(QWidget *parent = nullptr);
    ~CommonElectWidget() override;

    // Set before setGroups: it chooses the category to open and the row shown on.
    void setCurrentText(const QString &text) { mCurrentText = text; }
    QString currentText() const { return mCurrentText; }

    void setGroups(const QList<ElectItemGroup> &groups);
    void showItems(const QStringList &items);

    const QList<QPushButton *> &typeButtons() const { return mTypeButtons; }
    const QList<TextIconWidget *> &itemWidgets() const { return mItemWidgets; }

Q_SIGNALS:
    void selected(const QString &item);

public Q_SLOTS:
    void onTypeMapped(const QString &type);
    void onItemMapped(const QString &item);

private:
    void selectType(int buttonIndex);

    QVBoxLayout *mTypeLayout = nullptr;
    QVBoxLayout *mItemLayout = nullptr;
    QList<ElectItemGroup> mGroups;
    QList<QPushButton *> mTypeButtons;
    QList<TextIconWidget *> mItemWidgets;
    QString mCurrentText;
};
