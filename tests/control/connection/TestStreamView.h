#pragma once

#include "QViewFactory.h"

#include <QWidget>

// Stands in for the live view of a channel that a page embeds: it notes the
// streams it is asked to show.
class TestStreamView : public QWidget
{
    Q_OBJECT

public:
    TestStreamView(KovInterface*, const QString& name, LocalSettingsInterface*, GlobalSettingsInterface*,
                   const QVariantHash&, QWidget* parent)
        : QWidget(parent)
        , channel(name)
    {
    }

    QString channel;
    QList<int> streams;

public slots:
    void setStream(int stream) { streams << stream; }
};
