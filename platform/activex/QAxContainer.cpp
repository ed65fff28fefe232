#include "QAxContainer.h"

#include "QAxClassRegistry.h"
#include "QAxCommand.h"
#include "QAxDynamicCall.h"

#include <QCloseEvent>
#include <QVBoxLayout>

QAxContainer::QAxContainer(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

QAxContainer::~QAxContainer()
{
    delete m_control;
}

bool QAxContainer::fail(const QString& message)
{
    m_error = message;
    return false;
}

bool QAxContainer::setControl(const QAxClassRegistry& registry, const QString& classIdOrName)
{
    // One control at a time: the old one goes before the new one starts.
    delete m_control;
    QObject* object = registry.createObject(classIdOrName);
    if (!object)
        return fail(registry.errorString());
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) {
        const QString className = QLatin1String(object->metaObject()->className());
        delete object;
        return fail(QString("The class \"%1\" is not a control (not a widget)").arg(className));
    }
    m_control = widget;
    widget->setParent(this);
    layout()->addWidget(widget);
    widget->show();
    return true;
}

QWidget* QAxContainer::control() const
{
    return m_control;
}

bool QAxContainer::invoke(const QString& target, const QVariantList& arguments, QVariant* result)
{
    QStringList names;
    if (!QAxCommand::parseTarget(target, &names, &m_error))
        return false;
    return invokeTarget(names, arguments, result);
}

bool QAxContainer::invoke(const QAxCommand& command, QVariant* result)
{
    QVariantList arguments;
    for (const QString& argument : command.arguments())
        arguments << argument;
    return invokeTarget(command.target(), arguments, result);
}

bool QAxContainer::invokeTarget(const QStringList& target, const QVariantList& arguments, QVariant* result)
{
    if (!m_control)
        return fail(QStringLiteral("The container holds no control"));
    QAxDynamicCall call(m_control);
    if (!call.invoke(target, arguments, result))
        return fail(call.errorString());
    return true;
}

QString QAxContainer::errorString() const
{
    return m_error;
}

void QAxContainer::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted() || !m_control)
        return;
    // The control is told first, so that it ends what it has open (its
    // menus, dialogs and drags), then deleted later, not at once: the close
    // may come from inside the control, whose code is still running.
    m_control->close();
    m_control->hide();
    m_control->deleteLater();
    m_control.clear();
}
