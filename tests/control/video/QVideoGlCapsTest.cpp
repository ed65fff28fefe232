/*
 * Checks that QVideoGlCaps::fromText ignores case and spaces: "noshader" turns shaders off, "pot"
 * turns non-power-of-two textures off, empty entries are skipped, and any other word is handed
 * back in the unknown list.
 */
#include "QVideoGlCaps.h"

#include <gtest/gtest.h>

TEST(QVideoGlCaps, KovGlCapsTakesShadersAndNpotTexturesAway)
{
    struct Case
    {
        const char* text;
        bool shaders;
        bool npot;
        QStringList unknown;
    };
    const Case cases[] = {
        {"", true, true, {}},
        {"noshader", false, true, {}},
        {"pot", true, false, {}},
        {" POT , noshader ", false, false, {}},
        {"pot,,fast", true, false, {"fast"}},
    };
    for (const Case& c : cases) {
        QStringList unknown;
        const QVideoGlCaps caps = QVideoGlCaps::fromText(QString::fromLatin1(c.text), &unknown);
        EXPECT_EQ(c.shaders, caps.shaders) << c.text;
        EXPECT_EQ(c.npot, caps.npotTextures) << c.text;
        EXPECT_EQ(c.unknown, unknown) << c.text;
    }
}
