#pragma once

#include "foundation/maskwidget.h"

// Asks before awards are undone: "确定撤销选中的N项…吗？" with "取消" and "确定" over the badge
// history. Either button closes the overlay and then answers through confirm_result; a release
// outside the white panel closes it without an answer. Deletes itself when closed.
class BadgeCancelConfirmWidget : public MaskWidget
{
    Q_OBJECT
public:
    // count: the number of awards to be undone.
    BadgeCancelConfirmWidget(int count, QWidget *parent);

Q_SIGNALS:
    void confirm_result(bool confirmed);

public Q_SLOTS:
    void onCancelClicked();
    void onConfirmClicked();
};
