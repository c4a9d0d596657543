#include "foundation/classcontext.h"

#include "foundation/services.h"

ClassContext *ClassContext::instance()
{
    return Services::instanceOf<ClassContext>([] { return new ClassContext; });
}

QString ClassContext::groupTypeName() const
{
    switch (mGroupType) {
    case PublicGroup:
        return QStringLiteral("公共小组");
    case MyGroup1:
        return QStringLiteral("我的小组1");
    case MyGroup2:
        return QStringLiteral("我的小组2");
    default:
        return QString();
    }
}

void ClassContext::reset()
{
    mGroupType = NoGroup;
    classId.clear();
    className.clear();
    eduCatalog = DefaultEduCatalog;
}
