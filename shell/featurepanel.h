#pragma once

#include <functional>

class QObject;
class QWidget;

// What a feature asks of the panel it opens from. The panel also closes and hides the feature
// windows that follow it: each of the `when...` calls runs `react` in `receiver`'s context while
// `receiver` lives.
class FeaturePanel
{
public:
    virtual ~FeaturePanel() = default;

    // The panel's widget: the parent of what opens over it or lives as long as it.
    virtual QWidget *widget() = 0;
    // The panel slides out of the feature's way; its edge handle shows.
    virtual void makeWay() = 0;
    // Another feature that closes the others is about to open.
    virtual void whenAnotherFeatureOpens(QObject *receiver, std::function<void()> react) = 0;
    // The teacher logged out: every feature window closes.
    virtual void whenAllClose(QObject *receiver, std::function<void()> react) = 0;
    // The panel hides, and the windows that follow it hide with it.
    virtual void whenPanelHides(QObject *receiver, std::function<void()> react) = 0;
};
