#pragma once

#include <QObject>

class QWidget;

// Every top-level window of the program tells the window manager which window it is and, where its
// size is its own, that it keeps it.
//
// Why: a session manager that restores a program (KDE's) has the window manager give its new
// windows the sizes saved for the old ones, matched by class and WM_WINDOW_ROLE; without a role
// every window of the program matches every other, and the login window came up with a message
// box's size, its buttons outside. Each window gets a role of its own (its class, and its object
// name where it has one), and a window whose size the program sets (a frameless window, which the
// user cannot resize, or one whose minimum is its maximum) has that size as both its minimum and
// maximum in its size hints, renewed at every resize the program makes.
//
// One filter on the application sees every window shown, whoever made it.
class WindowRoles : public QObject
{
    Q_OBJECT
public:
    // Installs the filter on the application (once).
    static void install();

    // The role a window gets: its class name, and "#<object name>" where it has one.
    static QString roleOf(const QWidget *window);
    // Whether the window's size is the program's, not the user's.
    static bool hasFixedSize(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    // The window's size as both minimum and maximum of its size hints.
    static void pinSize(QWidget *window);
};
