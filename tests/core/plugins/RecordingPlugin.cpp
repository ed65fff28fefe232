// A core plug-in that logs each step it is given, with its tag as the log
// id, so that a test reads the order of the steps from the core log. The
// variant (name, tag, failing init, missing or empty export) is chosen when
// the library is built.
#include "IfApp.h"
#include "IfAppLog.h"
#include "IfPlugin.h"

#include <QString>

namespace {

class RecordingPlugin final : public IfPlugin
{
public:
    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    const wchar_t* name() override { return KOV_PLUGIN_NAME; }

    bool init(IfApp* app, const wchar_t* pluginFolder) override
    {
        m_app = app;
        record(QStringLiteral("init ") + QString::fromWCharArray(pluginFolder));
#if defined(KOV_PLUGIN_INIT_FAILS)
        m_app = nullptr;
        return false;
#else
        return true;
#endif
    }

    void start() override { record(QStringLiteral("start")); }
    void loadSettings() override { record(QStringLiteral("loadSettings")); }
    void saveSettings() override { record(QStringLiteral("saveSettings")); }
    void stop() override { record(QStringLiteral("stop")); }

    void exit() override
    {
        record(QStringLiteral("exit"));
        m_app = nullptr;
    }

    virtual bool _query(const Uuid& id, void** out)
    {
        if (!out)
            return false;
        if (id == IfUnknownInterface::IID || id == IfPlugin::IID) {
            *out = static_cast<IfPlugin*>(this);
            return true;
        }
        *out = nullptr;
        return false;
    }

private:
    void record(const QString& step)
    {
        if (m_app && m_app->log())
            m_app->log()->add(step, QStringLiteral(KOV_PLUGIN_TAG), QString());
    }

    IfApp* m_app = nullptr;
};

} // namespace

#if !defined(KOV_PLUGIN_NO_EXPORT)
extern "C" Q_DECL_EXPORT IfPlugin* pluginObject()
{
#if defined(KOV_PLUGIN_NULL_OBJECT)
    return nullptr;
#else
    static RecordingPlugin plugin;
    return &plugin;
#endif
}
#endif
