/*
 * Holds the current input context, maps contexts to ids and translated names through one table,
 * and keeps one saved context so a temporary switch to text can be undone.
 */
#include "QInputDeviceContext.h"

#include <QCoreApplication>

namespace {

struct ContextName
{
    const char* id;
    const char* name;
};

// Indexed by the context's value.
const ContextName Contexts[] = {
    {"default", QT_TRANSLATE_NOOP("QInputDeviceContext", "default")},
    {"ptz", QT_TRANSLATE_NOOP("QInputDeviceContext", "PTZ")},
    {"view", QT_TRANSLATE_NOOP("QInputDeviceContext", "View")},
    {"zoom", QT_TRANSLATE_NOOP("QInputDeviceContext", "Zoom")},
    {"text", QT_TRANSLATE_NOOP("QInputDeviceContext", "Text")},
};

const ContextName& entry(InputContext context)
{
    const int value = context;
    // Values outside Ptz..Text, default included, map to the default entry.
    return value >= InputContextPtz && value <= InputContextText ? Contexts[value] : Contexts[InputContextDefault];
}

} // namespace

QInputDeviceContext::QInputDeviceContext(QObject* parent)
    : QObject(parent)
{
    // Registered so InputContext can travel in queued signals and variants.
    qRegisterMetaType<InputContext>("InputContext");
}

InputContext QInputDeviceContext::context()
{
    return m_context;
}

QString QInputDeviceContext::contextName(InputContext context)
{
    return QCoreApplication::translate("QInputDeviceContext", entry(context).name);
}

QString QInputDeviceContext::contextId(InputContext context)
{
    return QString::fromLatin1(entry(context).id);
}

InputContext QInputDeviceContext::contextFromId(const QString& id)
{
    // Only non-default ids are compared: "zoom" gives zoom, while "default" or an unknown id gives
    // default.
    for (int value = InputContextPtz; value <= InputContextText; ++value) {
        if (id == QLatin1String(Contexts[value].id))
            return InputContext(value);
    }
    return InputContextDefault;
}

void QInputDeviceContext::setContext(const QString& id)
{
    setContext(contextFromId(id));
}

void QInputDeviceContext::setContext(InputContext context)
{
    if (context != m_context) {
        m_context = context;
        emit contextChanged(context);
    }
    // contextChanged is emitted only on a real change; setContextInvoked is emitted on every call,
    // even with the same context.
    emit setContextInvoked(context);
}

void QInputDeviceContext::setTemporaryTextContext()
{
    // A second call while the temporary text context is on keeps the first saved context, so
    // restore returns to it: zoom, text, text, then restore gives zoom.
    if (m_context == InputContextText && m_saved != NothingSaved)
        return;
    m_saved = m_context;
    setContext(InputContextText);
}

void QInputDeviceContext::restoreContext()
{
    if (m_saved == NothingSaved)
        return;
    const InputContext saved = m_saved;
    // m_saved is cleared before setContext, so handlers of its signals already see nothing saved,
    // and a second restore does nothing.
    m_saved = InputContext(NothingSaved);
    setContext(saved);
}
