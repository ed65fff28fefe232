#pragma once

#include "QViewWidget.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QVariantHash>

#include <memory>

class IfUnknownObject;
class QCoreCallback;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class QScrollArea;
class QVBoxLayout;
class QXmlComboBox;
class QXmlTreeWidget;
class RetiredViews;

// The application settings tab: the devices of core's device manager in a
// combo box, the selected device's configuration tree below it, and on the
// right the page of the chosen tree item (made through the view manager)
// under its title, with an Apply bar that a page may ask for. Locked while no
// administrator is logged in: the device list and tree are hidden and a
// notice with a login link takes the page's place. A page exists only while
// the view is shown through the application; every return builds it anew.
class QConfigurationView : public QViewWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QConfigurationView)
    Q_PROPERTY(bool applyButton READ applyButton WRITE setApplyButton STORED true)

public:
    QConfigurationView(KovInterface* kov, const QString& name, LocalSettingsInterface* local,
                       GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QConfigurationView() override;

    bool applyButton() const;
    void setApplyButton(bool show);

    // The page shown now (null before the first) and the last page name
    // asked for.
    QWidget* page() const { return m_page; }
    QString currentPage() const { return m_currentPage; }

signals:
    void apply();

public slots:
    void setConfigTreeWidget(const QString& device);
    void setConfigurationWidget(const QString& object);
    void setUnlockedState(bool unlocked);
    void refreshDevices(IfUnknownObject* object, qint64 flags);
    void adminLogin();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildForm();
    void fillDevices();
    void fillPageTree(const QString& device);
    // Gives the tree the page tree; the title follows its item's new text.
    void showPageTree();
    void showTitle(const QString& object);
    // Marks the page on show in a new tree, or shows the tree's first page.
    void choosePageInTree();
    void dropPage();
    void onDevicesChanged(IfUnknownObject* object, void* data, int value);

    QString m_currentPage;
    // The tree item whose text the title shows (empty: none).
    QString m_titleObject;
    std::unique_ptr<QCoreCallback> m_callbacks;
    // Core tells every server's change on its own: the device list is
    // rebuilt at most once per interval, however many come.
    QTimer* m_deviceListRefresh = nullptr;
    QDomDocument m_deviceList;
    QDomElement m_deviceListRoot;
    QDomDocument m_pageTree;
    QDomElement m_pageTreeRoot;

    QHBoxLayout* m_horizontalLayout = nullptr;
    QVBoxLayout* m_verticalLayout = nullptr;
    QXmlComboBox* m_devicesComboBox = nullptr;
    QXmlTreeWidget* m_configTreeWidget = nullptr;
    QVBoxLayout* m_verticalLayout2 = nullptr;
    QLabel* m_configurationTitle = nullptr;
    QScrollArea* m_configurationWidget = nullptr;
    QWidget* m_applyWidget = nullptr;
    QPushButton* m_applyButton = nullptr;
    QWidget* m_page = nullptr;
    RetiredViews* m_retiredPages = nullptr;
};
