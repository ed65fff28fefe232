/*
 * Start-up of the built-in plug-in. init checks that core's Ovra device plug-in is loaded, then
 * registers two configuration pages with the view manager and adds the server list page as an
 * extra item of core's device "kov". exit only writes to the log. init stores the root before any
 * check, so exit can log even after init has failed.
 */
#include "KovDeviceOvra.h"

#include "AppLogInterface.h"
#include "IfApp.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "IfPluginManager.h"
#include "KovInterface.h"
#include "QGenericViewFactory.h"
#include "QIfPtr.h"
#include "QOvraCameraConfigurationView.h"
#include "QOvraConfigurationView.h"
#include "QViewManager.h"

namespace {

const QString kSource = QStringLiteral("pluginDeviceOvra");

// The view manager takes the factory; one it refuses goes at once.
void registerPage(QViewManager* views, const QString& type, const QString& text, ViewFactoryInterface* factory)
{
    if (!views->registerView(type, QString(), text, QStringLiteral("config"), factory))
        delete factory;
}

} // namespace

KovDeviceOvra::KovDeviceOvra(QObject* parent)
    : QObject(parent)
{
    setObjectName(kSource);
}

bool KovDeviceOvra::init(const QString& /*folder*/, KovInterface* root)
{
    m_root = root;
    IfApp* app = root ? root->app() : nullptr;
    // Any missing link, including a null root, makes init fail before anything is logged or
    // registered.
    if (!app || !app->pluginManager() || !app->pluginManager()->plugin(QStringLiteral("pluginCoreDeviceOvra")))
        return false;
    if (root->appLog())
        root->appLog()->write(QStringLiteral("initialized"), kSource);

    // Without a view manager the pages are skipped, but init still succeeds.
    if (QViewManager* views = root->views()) {
        registerPage(views, QStringLiteral("OvraManagerConfig"), tr("Ovra manager"),
                     new QGenericViewFactory<QOvraConfigurationView>(root));
        registerPage(views, QStringLiteral("OvraCameraConfig"), tr("Camera configuration"),
                     new QGenericViewFactory<QOvraCameraConfigurationView>(root));
    }

    if (app->deviceManager()) {
        IfDeviceInfo* out = nullptr;
        // The device comes back through the out parameter; when none is set it stays null and the
        // extra item is skipped.
        app->deviceManager()->device(QStringLiteral("kov"), &out);
        QIfPtr<IfDeviceInfo> device;
        device.adopt(out);
        if (device)
            device->addExtraItem(QStringLiteral("OvraManagerConfig.object.OvraConnectionManager.kov"),
                                 tr("Video servers"), QStringLiteral("ovra"));
    }
    return true;
}

void KovDeviceOvra::exit()
{
    if (m_root && m_root->appLog())
        m_root->appLog()->write(QStringLiteral("exited"), kSource);
}
