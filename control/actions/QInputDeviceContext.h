#pragma once

#include "InputDeviceContextInterface.h"

#include <QObject>

// The control's input context, made once by the root. Signals go out
// directly, in the GUI thread.
class QInputDeviceContext : public QObject, public InputDeviceContextInterface
{
    Q_OBJECT
    Q_INTERFACES(InputDeviceContextInterface)
    Q_DISABLE_COPY(QInputDeviceContext)

public:
    explicit QInputDeviceContext(QObject* parent = nullptr);

    InputContext context() override;
    QString contextName(InputContext context) override;
    QString contextId(InputContext context) override;
    InputContext contextFromId(const QString& id) override;

public slots:
    void setContext(const QString& id) override;
    void setContext(InputContext context) override;
    void setTemporaryTextContext() override;
    void restoreContext() override;

signals:
    void contextChanged(InputContext context);
    void setContextInvoked(InputContext context);

private:
    // Outside the contexts: nothing kept for restoreContext.
    static constexpr int NothingSaved = 5;

    InputContext m_context = InputContextDefault;
    InputContext m_saved = InputContext(NothingSaved);
};
