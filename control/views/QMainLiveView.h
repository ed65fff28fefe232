#pragma once

#include "QMainViewBase.h"

// The live view: a grid with dockable panels whose views show live pictures.
class QMainLiveView : public QMainViewBase
{
    Q_OBJECT
    Q_DISABLE_COPY(QMainLiveView)

public:
    QMainLiveView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                  GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QMainLiveView() override;
};
