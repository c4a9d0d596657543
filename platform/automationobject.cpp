#include "platform/automationobject.h"

#include <QDebug>

namespace {

AutomationObject::Factory &automationFactory()
{
    static AutomationObject::Factory factory;
    return factory;
}

} // namespace

AutomationObject::~AutomationObject() = default;

std::unique_ptr<AutomationObject> AutomationObject::create(const QString &control)
{
    const Factory &factory = automationFactory();
    std::unique_ptr<AutomationObject> object = factory ? factory(control) : nullptr;
    if (!object) {
        qInfo().noquote() << QStringLiteral("automation: no server for %1 on this desktop").arg(control);
        object.reset(new AutomationObject);
    }
    return object;
}

void AutomationObject::setFactory(Factory factory)
{
    automationFactory() = std::move(factory);
}

bool AutomationObject::isNull() const
{
    return true;
}

QVariant AutomationObject::dynamicCall(const QString &, const QVariantList &)
{
    return QVariant();
}

std::unique_ptr<AutomationObject> AutomationObject::querySubObject(const QString &, const QVariantList &)
{
    return nullptr;
}

QVariant AutomationObject::property(const QString &) const
{
    return QVariant();
}

std::unique_ptr<AutomationObject> AutomationObject::subObject(const QString &name, const QVariantList &args)
{
    std::unique_ptr<AutomationObject> sub = querySubObject(name, args);
    if (sub && sub->isNull())
        sub.reset();
    return sub;
}
