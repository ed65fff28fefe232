#pragma once

#include "KovAxExport.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QWidget>

class QAxClassRegistry;
class QAxCommand;
class QCloseEvent;

// The container a host embeds a control in: it creates one control through
// the class registry, lets it fill the container, and closes it and deletes
// it later when the container is closed. Calls reach the control's published
// members by name, and those of every object the control hands out
// (QAxDynamicCall).
class KOVAX_EXPORT QAxContainer : public QWidget
{
    Q_OBJECT

public:
    explicit QAxContainer(QWidget* parent = nullptr);
    ~QAxContainer() override;

    // Creates the control of a ClassID or class name, replacing (deleting)
    // the one held; false with errorString() when none was created.
    bool setControl(const QAxClassRegistry& registry, const QString& classIdOrName);
    QWidget* control() const;

    bool invoke(const QString& target, const QVariantList& arguments, QVariant* result = nullptr);
    bool invoke(const QAxCommand& command, QVariant* result = nullptr);

    QString errorString() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Q_DISABLE_COPY(QAxContainer)

    bool invokeTarget(const QStringList& target, const QVariantList& arguments, QVariant* result);
    bool fail(const QString& message);

    QPointer<QWidget> m_control;
    QString m_error;
};
