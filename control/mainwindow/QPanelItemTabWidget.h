#pragma once

#include <QTabWidget>

// The tab widget of a panel item: its tab bar shows only while it holds two
// tabs or more, so a single view fills the item.
class QPanelItemTabWidget : public QTabWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QPanelItemTabWidget)

public:
    explicit QPanelItemTabWidget(QWidget* parent = nullptr);

protected:
    void tabInserted(int index) override;
    void tabRemoved(int index) override;
};
