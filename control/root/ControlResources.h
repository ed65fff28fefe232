#pragma once

// The control's built-in resource bundle (":/data", ":/images", ":/icons"):
// the layout catalogue, the default style sheet, the branding data and the
// icon set. The bundle registers itself when the control's library loads; the
// root registers it once more at start, so it is there whatever order static
// initialisers ran in. Registering it again is harmless: Qt keeps one copy.
// Returns 1, as Qt's generated registration does.
int registerControlResources();
