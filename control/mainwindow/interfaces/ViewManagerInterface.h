#pragma once

#include <QDomNode>
#include <QString>
#include <QVariantHash>
#include <QtPlugin>

class GlobalSettingsInterface;
class LocalSettingsInterface;
class QWidget;
class ViewFactoryInterface;

// The registry of view types: every view of the control is made through it.
// A view name is a registered type, optionally followed by "." and more; the
// factory of the type makes the view and gets the full name. Registered
// views with a category form the item XML tree that pickers list. GUI
// thread only.
class ViewManagerInterface
{
public:
    virtual ~ViewManagerInterface() = default;

    // Appends a copy of every category element (without its items); false
    // when there is none.
    virtual bool fillCategories(QDomNode parent) = 0;
    // False when the name is taken.
    virtual bool registerCategory(const QString& name, const QString& text, const QString& icon) = 0;
    // Removes the category with its items; their factories stay registered.
    virtual bool unregisterCategory(const QString& name) = 0;
    // Appends a copy of each category (all of them for an empty one) holding
    // the items whose factory has every bit of `flags`; categories left empty
    // are skipped. Always true.
    virtual bool fillItems(QDomNode parent, const QString& category, int flags) = 0;
    virtual bool fillAllItems(QDomNode parent) = 0;
    // Takes the factory unless the type is taken or a non-empty category is
    // unknown (false, and the caller keeps it). With a category the type is
    // also listed there.
    virtual bool registerView(const QString& type, const QString& category, const QString& text,
                              const QString& icon, ViewFactoryInterface* factory) = 0;
    // Forgets the type's factory, which goes back to the caller undeleted,
    // and its item.
    virtual bool unregisterView(const QString& type) = 0;
    // A factory is registered for the name's type.
    virtual bool isRegistered(const QString& name) = 0;
    // The type's factory has every bit of the mask; false for unknown types.
    virtual bool hasFlags(const QString& name, int mask) = 0;
    // A new view, which owns both settings objects; null when the type is
    // unknown or its factory made nothing, and then both settings objects
    // are already deleted (the global one first).
    virtual QWidget* createView(QWidget* parent, const QString& name, LocalSettingsInterface* local,
                                GlobalSettingsInterface* global, const QVariantHash& context) = 0;
};

Q_DECLARE_INTERFACE(ViewManagerInterface, "com.ordex.Kov.ViewManagerInterface/1.0")
