#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

class QDialog;
class QObject;
class QWidget;

// The one way the program asks a modal question. A dialog on the stack under a parent dies twice
// when the parent goes while the dialog is open (a logout closes the windows, a phone command or a
// timer replaces them): Qt deletes the child, then the stack frame does. Here the dialog lives on
// the heap, the parent's deletion takes it at most once, and the caller learns that its world went
// (Gone) instead of reading a button from it.
//
//     const int answer = ModalQuestion::ask(mWindow, QMessageBox::Question, title, text,
//                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No, {this});
//     if (answer != QMessageBox::Yes)   // Gone as well: `this` may be deleted, touch nothing
//         return;
class ModalQuestion
{
public:
    // What the calls return when the dialog, its parent or a guarded object was deleted while the
    // dialog was open (a guard's deletion closes the dialog).
    static constexpr int Gone = -1;

    // Runs a dialog made with new modally and takes it: it is deleted later (a QPointer to it still
    // reads its choice right after the call), or went with its parent. Returns what its exec()
    // returned, or Gone.
    static int exec(QDialog *dialog, const QList<const QObject *> &guards = {});

    // A message box under `parent` that stays until answered: the pressed standard button, or
    // Gone. (A box that closes by itself is AutoTimeoutMessageBox's.)
    static int ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                   const QList<const QObject *> &guards = {});
};
