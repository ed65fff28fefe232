#pragma once

#include "QConnectionProgressView.h"

// The full-window screen shown while disconnecting: the login and the upload of changed settings files. The bar's
// maximum is the number of file operations the connection manager announces.
class QConnectionEndView : public QConnectionProgressView
{
    Q_OBJECT
    Q_DISABLE_COPY(QConnectionEndView)

public:
    QConnectionEndView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                         GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
};
