/*
 * Builds the disconnecting screen on the shared progress view with its own form and caption. When
 * a connection manager exists, each savingFiles signal sets the bar's maximum to the count it
 * carries.
 */
#include "QConnectionEndView.h"

#include "KovInterface.h"
#include "QConnectionManager.h"

#include <QProgressBar>

QConnectionEndView::QConnectionEndView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                           GlobalSettingsInterface* global, const QVariantHash& context,
                                           QWidget* parent)
    : QConnectionProgressView(kov, viewName, local, global, context, parent,
                              Form{"QConnectionEndViewClass", QSize(1021, 650), tr("Disconnecting ..."), 275})
{
    // With no kov or no connection manager nothing is connected, and the bar's maximum is left as
    // the base view set it.
    if (QConnectionManager* connection = kov ? kov->connection() : nullptr)
        connect(connection, &QConnectionManager::savingFiles, progressBar(), &QProgressBar::setMaximum);
}
