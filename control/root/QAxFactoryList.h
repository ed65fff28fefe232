#pragma once

#include "QAxFactory.h"

#include <QHash>
#include <QStringList>

// The control library's factory list: the classes it publishes to
// containers, in registration order, each with its own class factory, and
// which of them a container may create. Only the control is creatable; the
// other classes are types that reach a container as objects the control
// hands out.
class QAxFactoryList : public QAxFactory
{
public:
    QAxFactoryList();
    ~QAxFactoryList() override;

    QStringList featureList() const override;
    QObject* createObject(const QString& key) override;
    const QMetaObject* metaObject(const QString& key) const override;
    void registerClass(const QString& key, QSettings* settings) const override;
    void unregisterClass(const QString& key, QSettings* settings) const override;
    QString exposeToSuperClass(const QString& key) const override;
    bool stayTopLevel(const QString& key) const override;
    bool hasStockEvents(const QString& key) const override;
    bool isCreatable(const QString& key) const override;

private:
    template <class T>
    void add(bool creatable);
    QAxFactory* factory(const QString& key) const;

    QStringList m_keys;
    QHash<QString, QAxFactory*> m_factories;
    QHash<QString, bool> m_creatable;
};
