#pragma once

class QWidget;

// A window the teacher asked for with a tap on the panel, its strip or its handle. Those take no
// focus, so the program is not the active one when the window opens: a window manager that keeps
// new windows of an inactive program from the keyboard (KWin) would leave the teacher's keys in
// the program in front. Here the window is shown (or, already open, brought from wherever it is,
// another workspace included) on the teacher's workspace, in front, with the keyboard.
namespace AskedWindow {
void show(QWidget *window);
} // namespace AskedWindow
