#include "cloud/courseware.h"

#include <QDebug>

CourseWare::CourseWare(QObject *parent) : QObject(parent)
{
    qInfo().noquote().nospace() << "courseware init with size=" << mChildren.size();
}

CourseWare::~CourseWare()
{
    while (!mChildren.isEmpty())
        delete mChildren.takeFirst();
}

CourseWare *CourseWare::childByName(const QString &name) const
{
    for (CourseWare *child : mChildren) {
        if (child->mName == name)
            return child;
    }
    return nullptr;
}

CourseWare *CourseWare::prependNewChild()
{
    return newChild(true);
}

CourseWare *CourseWare::appendNewChild()
{
    return newChild(false);
}

CourseWare *CourseWare::newChild(bool atFront)
{
    auto *child = new CourseWare;
    if (atFront)
        mChildren.prepend(child);
    else
        mChildren.append(child);
    qInfo().nospace() << "create new cw=" << child;
    return child;
}

QString CourseWare::suffix() const
{
    const int dot = mName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : mName.mid(dot).toLower();
}
