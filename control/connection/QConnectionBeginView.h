#pragma once

#include "QConnectionProgressView.h"

// The full-window screen shown while connecting: the login and the download of the profile's settings files. The bar's
// maximum is the number of file operations the connection manager announces.
class QConnectionBeginView : public QConnectionProgressView
{
    Q_OBJECT
    Q_DISABLE_COPY(QConnectionBeginView)

public:
    QConnectionBeginView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                         GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
};
