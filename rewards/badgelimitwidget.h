#pragma once

#include "foundation/maskwidget.h"

#include <QString>

struct FeatureServices;

// The class's badge quota over the roster: badges issued this week and this month against their
// limits, and negative badges issued today against the daily limit, as the cloud client last
// heard them. Read once, when built; a negative limit is shown as no limit. A release outside the
// panel closes it, and it deletes itself.
class BadgeLimitWidget : public MaskWidget
{
    Q_OBJECT
public:
    // width × height: the roster's content in pixels; the panel takes a quarter of it. The quota
    // is read from the cloud client of `services`.
    BadgeLimitWidget(const FeatureServices &services, int width, int height, QWidget *parent = nullptr);

    // One line of the panel: caption, issued number, "/", limit ("无限制" when negative).
    static QString lineHtml(const QString &caption, int issued, int limit);
};
