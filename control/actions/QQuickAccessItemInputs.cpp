/*
 * Lists the current device's input channels and, for a chosen row, acknowledges that input if it
 * is not acknowledged yet.
 */
#include "QQuickAccessItemInputs.h"

#include "KovInterface.h"
#include "CoreObject.h"
#include "IfInput.h"

QQuickAccessItemInputs::QQuickAccessItemInputs(KovInterface* root)
    : QQuickAccessChannelItem(root, QStringLiteral("input"))
{
}

QString QQuickAccessItemInputs::title()
{
    return tr("Commit input");
}

QString QQuickAccessItemInputs::id()
{
    return QStringLiteral("input");
}

bool QQuickAccessItemInputs::invoke(int index)
{
    const QString object = objectAt(index);
    if (object.isEmpty())
        return false;
    // Finds the input object by the row's channel name in the app's core objects.
    const QIfPtr<IfInput> input = queryCoreObject<IfInput>(m_root ? m_root->app() : nullptr, object);
    // An input already acknowledged returns false, so it is not acknowledged a second time.
    if (!input || input->acknowledged())
        return false;
    input->acknowledge();
    return true;
}
