#pragma once

#include "QMainViewBase.h"

// The archive browser: a grid with dockable panels whose views show recordings.
class QMainArchView : public QMainViewBase
{
    Q_OBJECT
    Q_DISABLE_COPY(QMainArchView)

public:
    QMainArchView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                  GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QMainArchView() override;
};
