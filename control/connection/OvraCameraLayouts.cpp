/*
 * Builds live layouts from a device's camera tree. createOvraCameraLayouts asks the device for its
 * video items one level deep. addOvraCameraLayouts then makes one group, then 2x2 layouts and,
 * depending on the camera count, 4x4 and 6x6 ones. addBlocks walks the cameras in steps of a
 * layout's cell count. addBlock fills one layout, reaching its first camera by counting siblings
 * from the start each time.
 */
#include "OvraCameraLayouts.h"

#include "CoreObject.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "IfVideoChannel.h"
#include "KovInterface.h"
#include "QGridLayoutManager.h"
#include "QGridLayoutSettings.h"
#include "UuidName.h"

#include <QDomDocument>

#include <algorithm>

namespace {

// Time each layout is shown in a layout tour, in seconds.
constexpr int kDisplayTime = 5;

// One layout of `cells` areas over the cameras from `start` on; whether
// cameras remain after it.
bool addBlock(KovInterface* root, const QString& type, int cells, const QString& group, const QDomElement& cameras,
              int start)
{
    QGridLayoutManager* layouts = root->layouts();
    const QString name = QStringLiteral("Camera C%1-C%2").arg(start + 1).arg(start + cells);
    const QString id = layouts->addLayout(makeUuidName(QStringLiteral("id")), type, name, kDisplayTime, group);
    // An empty id from addLayout means no layout was made. The cameras are still walked, so the
    // return value and the later blocks stay right.
    QGridLayoutSettings* settings = id.isEmpty() ? nullptr : layouts->layout(id);
    // Every area is cleared first, so the areas past the last camera show nothing.
    if (settings)
        for (int area = 0; area < settings->areaCount(); ++area)
            settings->setView(area, QString());

    QDomElement camera = cameras.firstChildElement();
    for (int i = 0; i < start && !camera.isNull(); ++i)
        camera = camera.nextSiblingElement();
    for (int area = 0; area < cells && !camera.isNull(); ++area) {
        const QString view = camera.attribute(QStringLiteral("object"));
        if (settings) {
            settings->setView(area, view);
            // The last stream is chosen: three streams give stream 2, and no stream gives 0. A
            // view that is not a video channel keeps its stream.
            if (QIfPtr<IfVideoChannel> channel = queryCoreObject<IfVideoChannel>(root->app(), view))
                settings->setStream(area, std::max(channel->streamCount() - 1, 0));
        }
        camera = camera.nextSiblingElement();
    }
    return !camera.isNull();
}

void addBlocks(KovInterface* root, const QString& type, int cells, const QString& group, const QDomElement& cameras)
{
    // Each call returns whether cameras remain. With ten cameras and 2x2, the layouts are C1-C4,
    // C5-C8 and C9-C12, the last holding two cameras.
    for (int start = 0; addBlock(root, type, cells, group, cameras, start); start += cells) {
    }
}

bool moreThan(const QDomElement& cameras, int count)
{
    QDomElement camera = cameras.firstChildElement();
    // True when a camera follows the first count ones: five cameras against 4 give true, four give
    // false.
    for (int i = 0; i < count && !camera.isNull(); ++i)
        camera = camera.nextSiblingElement();
    return !camera.isNull();
}

} // namespace

void addOvraCameraLayouts(KovInterface* root, const QString& groupText, const QDomElement& cameras)
{
    QGridLayoutManager* layouts = root ? root->layouts() : nullptr;
    if (!layouts)
        return;
    const QString group = layouts->addGroup(makeUuidName(QStringLiteral("id")), groupText, layouts->rootGroup());
    addBlocks(root, QStringLiteral("layout.grid2x2c4"), 4, group, cameras);
    // Larger layouts are made only when the smaller size needs more than one layout.
    if (moreThan(cameras, 4))
        addBlocks(root, QStringLiteral("layout.grid4x4c16"), 16, group, cameras);
    if (moreThan(cameras, 16))
        addBlocks(root, QStringLiteral("layout.grid6x6c36"), 36, group, cameras);
}

bool createOvraCameraLayouts(KovInterface* root, const QString& deviceId)
{
    IfApp* app = root ? root->app() : nullptr;
    if (!app || !app->deviceManager() || deviceId.isEmpty())
        return false;
    IfDeviceInfo* out = nullptr;
    app->deviceManager()->device(deviceId, &out);
    QIfPtr<IfDeviceInfo> device;
    device.adopt(out);
    if (!device)
        return false;
    QDomDocument doc;
    QDomElement item = doc.createElement(QStringLiteral("item"));
    doc.appendChild(item);
    // The device's video items go under the helper "item" element, one level deep; its first child
    // is taken as the camera list.
    device->treeItems(QStringLiteral("video"), item, false, 1);
    const QDomElement cameras = item.firstChildElement();
    if (cameras.isNull() || cameras.firstChildElement().isNull())
        return false;
    addOvraCameraLayouts(root, device->text(), cameras);
    return true;
}
