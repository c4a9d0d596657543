#pragma once

#include <QList>
#include <QPair>
#include <QSize>
#include <QString>

class QWidget;

// Fills a help overlay's content area: a white rounded panel of the given design size with the
// heading "操作提示" and one word-wrapped line per (bold part, plain part) pair, top-aligned.
void fillHelpTipContent(QWidget *content, const QSize &designSize,
                        const QList<QPair<QString, QString>> &lines);
