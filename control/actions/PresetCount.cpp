/*
 * Reads the "presets" option from the root's command line, falling back to 10.
 */
#include "PresetCount.h"

#include "CmdLineInterface.h"
#include "KovInterface.h"

namespace {

const int DefaultPresetCount = 10;

} // namespace

int presetCountOption(KovInterface* kov)
{
    CmdLineInterface* cmdLine = kov ? kov->cmdLine() : nullptr;
    if (!cmdLine)
        return DefaultPresetCount;
    bool ok = false;
    const int count = cmdLine->value(QStringLiteral("presets"), DefaultPresetCount).toInt(&ok);
    // "-3" or "abc" gives 10, and "0" gives 0.
    return ok && count >= 0 ? count : DefaultPresetCount;
}
