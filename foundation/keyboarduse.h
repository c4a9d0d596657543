#pragma once

class QObject;
class QWidget;

// The program used by keyboard alone, the same in every window:
// - Escape leaves a window as its close or cancel control would: the control marked with
//   markCancel (every window with such a control marks it); a dialog without one is rejected, any
//   other window closed (but for a window that is itself tapped, such as a minimised test's pill,
//   or one marked with markStays: it stays).
//   Nothing is accepted.
// - Return, Enter and Space press the focused control only (a button, or a tapped label or item
//   reached with Tab); where nothing has the focus they press nothing.
// - Tapped labels and items (a Tappable: ILabel, IWidget, ...) are reached with Tab.
// - The control with the focus shows it in the one style of the login window: a dark green border
//   round a button with a text, an underline under a tab (a checkable button with a text), a
//   dashed frame round an icon button, a check box or a tapped label. A control whose own style
//   sheet already says how it looks with the focus keeps that.
namespace KeyboardUse {

// Puts the rules in force for every window of the application (once; later calls do nothing).
void install();

// `control` (a button, or a Tappable label or item) is what Escape presses in its window.
void markCancel(QObject *control);

// `window` is a part of a larger whole that is left by another window's close (a running test's
// question list): Escape does not close it.
void markStays(QWidget *window);

// `overlay` is laid over its window (darkening it, with a content of its own): shown, it takes the
// focus to its first control; Escape leaves it first, by its own cancel control or else by
// closing it, and keeps the window.
void markOverlay(QWidget *overlay);

// What Escape presses in `window` now, or nullptr (no control: the window is closed or rejected).
QObject *cancelControl(QWidget *window);

// The focus mark shown on `control` now, or nullptr.
QWidget *focusMark(const QWidget *control);

} // namespace KeyboardUse
