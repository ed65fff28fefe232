#pragma once

#include <QPixmap>
#include <QString>
#include <QtPlugin>

// The product's names, texts and pictures, which a reseller may replace with
// a bundle of their own. The slot order is binding for plug-ins.
class DealerDataInterface
{
public:
    virtual ~DealerDataInterface() = default;
    virtual QPixmap cameraBitmap(bool dark) = 0;
    virtual QPixmap dealerBitmap() = 0;
    virtual QPixmap logo() = 0;
    virtual QPixmap splashScreen() = 0;
    virtual QPixmap pixmap(const QString& fileName) = 0;
    virtual QString name() = 0;
    virtual QString longName() = 0;
    virtual QString shortName() = 0;
    // The text of the element of that tag, the tag itself when there is none.
    virtual QString string(const QString& tagName) = 0;
    // Fills in every "{tag}" of the text.
    virtual QString replaceTaggedStrings(const QString& text) = 0;
};

Q_DECLARE_INTERFACE(DealerDataInterface, "com.ordex.Kov.DealerDataInterface/1.0")
