#include "platform/pageloadbar.h"

#include <QProgressBar>

QProgressBar *newPageLoadBar()
{
    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("load_progress"));
    bar->setFixedHeight(10);
    bar->setTextVisible(false);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background-color: #EDEDED; }"
                                      "QProgressBar::chunk { background-color: #00BA7C; }"));
    return bar;
}
