// The ready-made layouts of a new server's cameras, made on a layout manager
// of a connected profile from the device's camera list.
#include "CameraLayoutTree.h"
#include "LayoutFixture.h"
#include "OvraCameraLayouts.h"

#include <QDomDocument>

namespace {

class OvraCameraLayouts : public LayoutFixture
{
protected:
    // A camera list as the device lists it, with `count` cameras.
    static QDomElement cameraList(QDomDocument& doc, int count)
    {
        QDomElement list = doc.createElement("item");
        doc.appendChild(list);
        for (int i = 0; i < count; ++i) {
            QDomElement camera = doc.createElement("item");
            camera.setAttribute("object", QStringLiteral("video.live.0.ovra.002.%1").arg(i));
            list.appendChild(camera);
        }
        return list;
    }
};

} // namespace

TEST_F(OvraCameraLayouts, EveryCameraLandsOnceInEachLayoutSizeMade)
{
    const struct
    {
        int cameras;
        QList<QPair<QString, int>> layouts; // text, areas
    } cases[] = {
        {1, {{"Camera C1-C4", 4}}},
        {4, {{"Camera C1-C4", 4}}},
        {5, {{"Camera C1-C4", 4}, {"Camera C5-C8", 4}, {"Camera C1-C16", 16}}},
        {17,
         {{"Camera C1-C4", 4},
          {"Camera C5-C8", 4},
          {"Camera C9-C12", 4},
          {"Camera C13-C16", 4},
          {"Camera C17-C20", 4},
          {"Camera C1-C16", 16},
          {"Camera C17-C32", 16},
          {"Camera C1-C36", 36}}},
    };
    startManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cameras);
        const QString groupText = QStringLiteral("Server %1").arg(c.cameras);
        QDomDocument doc;
        addOvraCameraLayouts(&m_kov, groupText, cameraList(doc, c.cameras));

        int groups = 0;
        const QList<CameraLayout> made = cameraLayouts(m_manager.get(), groupText, &groups);
        EXPECT_EQ(1, groups);
        ASSERT_EQ(c.layouts.size(), made.size());
        int start = 0;
        for (int i = 0; i < made.size(); ++i) {
            SCOPED_TRACE(qPrintable(made.at(i).text));
            EXPECT_EQ(c.layouts.at(i).first, made.at(i).text);
            const int areas = c.layouts.at(i).second;
            ASSERT_EQ(areas, made.at(i).areas);
            // Blocks of one size follow each other; a new size starts over.
            if (i > 0 && made.at(i - 1).areas != areas)
                start = 0;
            for (int area = 0; area < areas; ++area) {
                const int camera = start + area;
                // Without core no channel answers, so every view keeps stream 0.
                const QString expected =
                    camera < c.cameras ? QStringLiteral("video.live.0.ovra.002.%1/0").arg(camera) : QString();
                EXPECT_EQ(expected, made.at(i).views.at(area)) << area;
            }
            start += areas;
        }
    }
}

TEST_F(OvraCameraLayouts, AServerWithoutCamerasGetsNothing)
{
    startManager();
    // No core: no device, so nothing is made and the dialog polls on.
    EXPECT_FALSE(createOvraCameraLayouts(&m_kov, "ovra.001"));
    EXPECT_TRUE(m_manager->layouts().firstChildElement().isNull());
}
