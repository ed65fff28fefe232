#pragma once

#include <QString>
#include <QVariantHash>
#include <QtPlugin>

class GlobalSettingsInterface;
class LocalSettingsInterface;
class QWidget;

// Makes the views of one view type for the view manager. The flags word
// tells what the type may be used for: 1 a side panel, 2 a layout cell or an
// e-map, 4 a main tab, 8 bound to a window, 16 a live or archive choice, 32
// an archive player number.
class ViewFactoryInterface
{
public:
    virtual ~ViewFactoryInterface() = default;
    // Every bit of the mask is set in the flags; a mask of 0 always holds.
    virtual bool hasFlags(int mask) = 0;
    // A new view of the full name, which takes over both settings objects;
    // null when none could be made (the caller then still owns them).
    virtual QWidget* createView(QWidget* parent, const QString& name, LocalSettingsInterface* local,
                                GlobalSettingsInterface* global, const QVariantHash& context) = 0;
};

Q_DECLARE_INTERFACE(ViewFactoryInterface, "com.ordex.Kov.ViewFactoryInterface/1.0")
