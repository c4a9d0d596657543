#pragma once

#include "courseware/pageprocesswindow.h"

// A local page, shown in the page viewer program, which has no network (see PageProcessWindow).
// An address is refused: it shows only in a viewer of addresses.
class LocalPageWindow : public PageProcessWindow
{
    Q_OBJECT
public:
    explicit LocalPageWindow(QWidget *parent = nullptr);

    void loadUrl(const QString &path) override;
};
