/*
 * Builds the connecting screen on the shared progress view with its own form and caption. When a
 * connection manager exists, each updatingFiles signal sets the bar's maximum to the count it
 * carries.
 */
#include "QConnectionBeginView.h"

#include "KovInterface.h"
#include "QConnectionManager.h"

#include <QProgressBar>

QConnectionBeginView::QConnectionBeginView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                           GlobalSettingsInterface* global, const QVariantHash& context,
                                           QWidget* parent)
    : QConnectionProgressView(kov, viewName, local, global, context, parent,
                              Form{"QConnectionBeginViewClass", QSize(1099, 742), tr("Connecting ..."), 40})
{
    // With no kov or no connection manager nothing is connected, and the bar's maximum is left as
    // the base view set it.
    if (QConnectionManager* connection = kov ? kov->connection() : nullptr)
        connect(connection, &QConnectionManager::updatingFiles, progressBar(), &QProgressBar::setMaximum);
}
