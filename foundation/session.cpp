/*
 * Turns one student-list reply into two signals, the one with the path first, so listeners may
 * connect to either.
 */
#include "foundation/session.h"

#include "foundation/services.h"

Session *Session::instance()
{
    return Services::instanceOf<Session>([] { return new Session; });
}

Session::Session(QObject *parent) : QObject(parent)
{
}

void Session::onGetSutdentList(int code, QString path, bool changed)
{
    Q_UNUSED(code)
    Q_UNUSED(changed)
    Q_EMIT student_list_updated(path);
    Q_EMIT student_list_updated();
}
