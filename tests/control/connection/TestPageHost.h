#pragma once

#include <QWidget>

// Stands in for the configuration page host: it has the Apply button's
// property that an editing page sets and the signal the button sends.
class TestPageHost : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool applyButton MEMBER m_applyButton)

public:
    void pressApply() { emit apply(); }
    bool applyButton() const { return m_applyButton; }

signals:
    void apply();

private:
    bool m_applyButton = false;
};
