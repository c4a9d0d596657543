#pragma once

#include <QtPlugin>

// A widget that is pressed by a tap without being a button (a tapped label, a list item, a
// swatch). The keyboard rules press it with Return, Enter or Space when it has the focus, as a
// tap would (KeyboardUse).
class Tappable
{
public:
    virtual ~Tappable() = default;
    // Does what a tap does: emits the widget's clicked().
    virtual void tap() = 0;
};

#define Tappable_iid "answer.Tappable"
Q_DECLARE_INTERFACE(Tappable, Tappable_iid)
