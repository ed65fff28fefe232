#pragma once

#include "QCategoryTree.h"
#include "ViewManagerInterface.h"

#include <QHash>

// The control's view registry: view factories by type, and the tree of
// categories with their listed views ("item" elements under a root "item"
// named "Categories"). It owns the factories it holds. GUI thread only.
class QViewManager : public ViewManagerInterface
{
    Q_DISABLE_COPY(QViewManager)

public:
    QViewManager();
    // Deletes every factory still registered.
    ~QViewManager() override;

    // The second set-up step: the categories "Server", "Main" and "Other".
    void init();

    bool fillCategories(QDomNode parent) override;
    bool registerCategory(const QString& name, const QString& text, const QString& icon) override;
    bool unregisterCategory(const QString& name) override;
    bool fillItems(QDomNode parent, const QString& category, int flags) override;
    bool fillAllItems(QDomNode parent) override;
    bool registerView(const QString& type, const QString& category, const QString& text, const QString& icon,
                      ViewFactoryInterface* factory) override;
    bool unregisterView(const QString& type) override;
    bool isRegistered(const QString& name) override;
    bool hasFlags(const QString& name, int mask) override;
    QWidget* createView(QWidget* parent, const QString& name, LocalSettingsInterface* local,
                        GlobalSettingsInterface* global, const QVariantHash& context) override;

private:
    ViewFactoryInterface* factory(const QString& name) const;

    QCategoryTree m_tree;
    QHash<QString, ViewFactoryInterface*> m_factories;
};
