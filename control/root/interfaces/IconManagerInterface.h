#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QtPlugin>

// Icons of the control's objects by name: the operator's icon map, icons set
// at run time, the operator's icon folder and the built-in icons. The slot
// order is binding for plug-ins.
class IconManagerInterface
{
public:
    virtual ~IconManagerInterface() = default;
    // The icon names an operator may choose from, sorted.
    virtual QStringList iconNames() = 0;
    // Caches an icon under a name for this run.
    virtual void setIcon(const QString& iconName, const QIcon& icon) = 0;
    // Gives an object an icon of the operator's choice (the icon map).
    virtual void setIcon(const QString& objectName, const QString& iconName) = 0;
    virtual void resetIcon(const QString& objectName) = 0;
    // State 0 plain, 1 on, 2 off, 3 unconnected.
    virtual QIcon icon(const QString& objectName, int state) = 0;
};

Q_DECLARE_INTERFACE(IconManagerInterface, "com.ordex.Kov.IconManagerInterface/1.0")
