/*
 * Flattens one group of the grid layout tree into CameraLayout records that the tests can compare.
 * The root's child groups are scanned by their "text" attribute. Only the first match is read, but
 * every match is counted into `groups`. Each item's settings are looked up by its "object"
 * attribute.
 */
#include "CameraLayoutTree.h"

#include "QGridLayoutManager.h"
#include "QGridLayoutSettings.h"

#include <QDomElement>

QList<CameraLayout> cameraLayouts(QGridLayoutManager* manager, const QString& groupText, int* groups)
{
    QList<CameraLayout> result;
    int found = 0;
    for (QDomElement group = manager->layouts().firstChildElement(); !group.isNull();
         group = group.nextSiblingElement()) {
        if (group.attribute("text") != groupText)
            continue;
        // The post-increment reads the old count, so only the first matching group (count 0) is
        // expanded; later matches are only counted.
        if (found++)
            continue;
        for (QDomElement item = group.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
            CameraLayout layout;
            layout.text = item.attribute("text");
            QGridLayoutSettings* settings = manager->layout(item.attribute("object"));
            // An item whose object has no settings yields 0 areas and no views.
            layout.areas = settings ? settings->areaCount() : 0;
            for (int area = 0; settings && area < layout.areas; ++area) {
                const QString view = settings->view(area);
                // An empty area gives an empty string; otherwise view and stream are joined, e.g.
                // view "cam" with stream 2 gives "cam/2".
                layout.views << (view.isEmpty() ? QString() : view + "/" + QString::number(settings->stream(area)));
            }
            result << layout;
        }
    }
    if (groups)
        *groups = found;
    return result;
}
