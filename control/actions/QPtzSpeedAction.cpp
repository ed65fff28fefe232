/*
 * Matches the parameter against three named speeds, 150, 400 and 750, and takes the text, value
 * and icon from the match. Only a matched action connects its trigger, which pushes that value to
 * the PTZ manager.
 */
#include "QPtzSpeedAction.h"

#include "IconManagerInterface.h"
#include "KovInterface.h"
#include "PTZManagerInterface.h"

namespace {

struct Speed
{
    const char* param;
    const char* text;
    int value;
    const char* icon;
};

const Speed kSpeeds[] = {
    {"slow", QT_TRANSLATE_NOOP("QPtzSpeedAction", "Slow"), 150, "speed_slow"},
    {"normal", QT_TRANSLATE_NOOP("QPtzSpeedAction", "Normal"), 400, "speed_normal"},
    {"fast", QT_TRANSLATE_NOOP("QPtzSpeedAction", "Fast"), 750, "speed_fast"},
};

} // namespace

QPtzSpeedAction::QPtzSpeedAction(KovInterface* kov, const QString& param, const QVariantHash& params,
                                 QObject* parent)
    : QAction(parent)
    , m_kov(kov)
{
    Q_UNUSED(params)
    IconManagerInterface* icons = kov ? kov->iconManager() : nullptr;
    // The icon named by the raw parameter is set first and replaced on a match, so an unknown
    // parameter still shows that icon.
    if (icons)
        setIcon(icons->icon(param, 0));
    for (const Speed& s : kSpeeds) {
        if (param == QLatin1String(s.param)) {
            if (icons)
                setIcon(icons->icon(QLatin1String(s.icon), 0));
            setText(tr(s.text));
            m_speed = s.value;
            connect(this, &QAction::triggered, this, &QPtzSpeedAction::setSpeed);
            return;
        }
    }
    setEnabled(false);
}

void QPtzSpeedAction::setSpeed()
{
    PTZManagerInterface* ptz = m_kov ? m_kov->ptzManager() : nullptr;
    // m_speed stays 0 for an unmatched parameter, so a direct call on such an action sends
    // nothing.
    if (m_speed > 0 && ptz)
        ptz->setSpeed(m_speed);
}
