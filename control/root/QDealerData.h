#pragma once

#include "DealerDataInterface.h"

#include <QDomDocument>
#include <QHash>
#include <QObject>

// The product's names, texts and pictures. A reseller rebrands the control by
// placing a resource bundle "system.dll" (made with Qt's resource compiler in
// binary form) in the application folder; its files are seen under ":/dealer"
// and win over the built-in set under ":/icons/dealer". The mode, client or
// server, picks the mode's names and pictures. GUI thread only.
class QDealerData : public QObject, public DealerDataInterface
{
    Q_OBJECT
    Q_INTERFACES(DealerDataInterface)
    Q_CLASSINFO("ClassID", "{194878BD-B22D-4433-9FEC-15C9ED7F4208}")
    Q_CLASSINFO("InterfaceID", "{2BBB998F-5220-4DD3-88AA-10C63A64D7DE}")
    Q_CLASSINFO("EventsID", "{6B6472BD-13BC-4C36-89CF-8EBC65A853C3}")
    Q_CLASSINFO("ToSuperClass", "QDealerData")
    Q_DISABLE_COPY(QDealerData)

public:
    // Registers the bundle of the application folder, when there is one, and
    // reads the branding document.
    explicit QDealerData(QObject* parent = nullptr);
    ~QDealerData() override;

    void setServerMode(bool server);

    // DealerDataInterface
    QPixmap cameraBitmap(bool dark) override;
    QPixmap dealerBitmap() override;
    QPixmap logo() override;
    QPixmap splashScreen() override;
    QPixmap pixmap(const QString& fileName) override;
    Q_INVOKABLE QString name() override;
    Q_INVOKABLE QString longName() override;
    Q_INVOKABLE QString shortName() override;
    Q_INVOKABLE QString string(const QString& tagName) override;
    Q_INVOKABLE QString replaceTaggedStrings(const QString& oldText) override;

private:
    QString modeSuffix() const;

    bool m_server = false;
    QString m_bundle;
    bool m_bundleRegistered = false;
    QDomDocument m_document;
    QHash<QString, QPixmap> m_pixmaps;
};
