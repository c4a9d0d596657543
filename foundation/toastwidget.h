#pragma once

#include "foundation/shadowwindow.h"

// A short message in a shadowed panel that closes itself after 1.5 s and is then deleted.
class ToastWidget : public ShadowWindow
{
    Q_OBJECT
public:
    explicit ToastWidget(const QString &text, QWidget *parent = nullptr);

    // Shows the toast where the caller moved it; without a move, centred over the parent's
    // window, or over the screen when there is no parent.
    // For `ms` milliseconds, 1.5 s unless told.
    void showShort(int ms = 1500);
};
