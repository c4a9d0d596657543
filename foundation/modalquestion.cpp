#include "foundation/modalquestion.h"

#include <QDebug>
#include <QDialog>
#include <QPointer>

int ModalQuestion::exec(QDialog *dialog, const QList<const QObject *> &guards)
{
    // Ours to delete once the answer is read: closing must not take it first.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    QPointer<QDialog> box(dialog);
    QPointer<QObject> parent(dialog->parent());
    const bool hadParent = parent;
    QList<QPointer<const QObject>> watched;
    for (const QObject *guard : guards) {
        watched.append(QPointer<const QObject>(guard));
        // The question is the guard's: without it there is nobody to take the answer.
        QObject::connect(const_cast<QObject *>(guard), &QObject::destroyed, dialog, &QDialog::reject);
    }

    const int result = dialog->exec();

    bool gone = !box || (hadParent && !parent);
    for (const QPointer<const QObject> &guard : qAsConst(watched))
        gone = gone || !guard;
    if (box)
        box->deleteLater();
    if (gone) {
        qInfo().noquote() << QStringLiteral("modal question closed by its window going away");
        return Gone;
    }
    return result;
}

int ModalQuestion::ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                       QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                       const QList<const QObject *> &guards)
{
    auto *box = new QMessageBox(icon, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(defaultButton);
    return exec(box, guards);
}
