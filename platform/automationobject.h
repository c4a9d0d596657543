#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

// An object of an Office application's automation model, reached by the names of its methods,
// properties and sub-objects as text ("Presentations", "Open(QString)", "SetVisible(...)"), with
// the arguments as a list of variants. The names go through unchanged: what they mean is the
// application's business.
//
// This desktop has no automation server for the Office applications, so every object made here
// is a null one: `isNull()` is true, calls return an invalid variant and no sub-object is
// found. The callers then take their own way of showing the file. Tests put a factory of
// scripted objects in its place.
//
// Not a QObject: whoever asks for an object owns it, sub-objects included, and may keep a
// sub-object after its parent has gone.
class AutomationObject
{
public:
    // Makes the application object for a control name; null means "no such server".
    using Factory = std::function<std::unique_ptr<AutomationObject>(const QString &control)>;

    AutomationObject() = default;
    virtual ~AutomationObject();
    AutomationObject(const AutomationObject &) = delete;
    AutomationObject &operator=(const AutomationObject &) = delete;

    // The application object for the control ("PowerPoint.Application"). Never null itself: a
    // control that cannot be started yields an object whose isNull() is true.
    static std::unique_ptr<AutomationObject> create(const QString &control);
    // Puts `factory` in the place of this desktop's servers; an empty function restores them.
    static void setFactory(Factory factory);

    // True when no automation object stands behind this one (the server could not be started).
    virtual bool isNull() const;
    // Calls a method by its signature text; the result is invalid when there is none.
    virtual QVariant dynamicCall(const QString &function, const QVariantList &args = {});
    // The sub-object by name, or the object a method returns ("Open(QString)" with its
    // arguments); null when it cannot be obtained.
    virtual std::unique_ptr<AutomationObject> querySubObject(const QString &name,
                                                             const QVariantList &args = {});
    // Reads a property; invalid when there is none.
    virtual QVariant property(const QString &name) const;

    // querySubObject, with an object that reports itself null taken as missing as well.
    std::unique_ptr<AutomationObject> subObject(const QString &name, const QVariantList &args = {});
};
