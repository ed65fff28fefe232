/*
 * Offers every audio channel in combo boxes built from an XML tree: a folder item named audioGroup
 * holding the server's audio channel tree. Each box this widget action creates is filled from a
 * fresh document, shows the current audio channel (or the folder when none is set), and writes the
 * user's choice back to the current item. Device changes rebuild every box. Changes of the current
 * channel made elsewhere only move the selection, with m_following set so that the move is not
 * written back. Triggering the action clears the current audio channel.
 */
#include "QAudioGroupAction.h"

#include "ConnectionManagerInterface.h"
#include "ChannelTree.h"
#include "CurrentItemInterface.h"
#include "IconManagerInterface.h"
#include "IfApp.h"
#include "IfDeviceManager.h"
#include "QItemActionFactory.h"
#include "KovInterface.h"
#include "QCallback.h"
#include "QCurrentItem.h"
#include "QXmlComboBox.h"

#include <QDomDocument>

namespace {

const char GroupObject[] = "audioGroup";

} // namespace

QAudioGroupAction::QAudioGroupAction(KovInterface* kov, const QString& id, const QVariantHash& params,
                                     QObject* parent)
    : QWidgetAction(parent)
    , m_kov(kov)
{
    Q_UNUSED(id)
    Q_UNUSED(params)
    IfApp* app = m_kov ? m_kov->app() : nullptr;
    IfDeviceManager* devices = app ? app->deviceManager() : nullptr;
    // The callback calls onDevicesChanged on device-manager change notifications; it is owned here
    // and deleted in the destructor.
    m_callback = new QCallback(this, SLOT(onDevicesChanged()), devices ? devices->changeNotify() : nullptr,
                               m_kov ? m_kov->appLog() : nullptr, MaxQueuedEvents);
    connect(this, &QAction::triggered, this, &QAudioGroupAction::onTriggered);
    if (QCurrentItem* current = m_kov ? m_kov->current() : nullptr)
        connect(current, &QCurrentItem::audioChannelChanged, this, &QAudioGroupAction::onAudioChannelChanged);
}

QAudioGroupAction::~QAudioGroupAction()
{
    delete m_callback;
    m_callback = nullptr;
}

QWidget* QAudioGroupAction::createWidget(QWidget* parent)
{
    auto* box = new QXmlComboBox(nullptr, m_kov ? m_kov->iconManager() : nullptr);
    box->setParent(parent);
    // The action's own icon is set again each time a box is made.
    if (IconManagerInterface* icons = m_kov ? m_kov->iconManager() : nullptr)
        setIcon(icons->icon(QStringLiteral("folder"), 0));
    fill(box);
    return box;
}

QList<QXmlComboBox*> QAudioGroupAction::boxes() const
{
    QList<QXmlComboBox*> result;
    for (QWidget* widget : createdWidgets())
        if (auto* box = qobject_cast<QXmlComboBox*>(widget))
            result.append(box);
    return result;
}

QString QAudioGroupAction::selection() const
{
    CurrentItemInterface* current = m_kov ? m_kov->currentItem() : nullptr;
    const QString channel = current ? current->audioChannel() : QString();
    // With no current channel the folder entry is selected, so the box shows "Audio channels".
    return channel.isEmpty() ? QString::fromLatin1(GroupObject) : channel;
}

QDomElement QAudioGroupAction::appendGroup(KovInterface* kov, QDomNode& parent)
{
    QDomElement folder = QItemActionFactory::appendItem(parent, QString::fromLatin1(GroupObject), tr("Audio channels"),
                                                        QStringLiteral("folder"));
    QDomNode node = folder;
    appendChannelTree(kov, QStringLiteral("audio"), node);
    return folder;
}

void QAudioGroupAction::fill(QXmlComboBox* box)
{
    // Drops the previous selection handler, so that a refill does not stack a second lambda on the
    // same box.
    disconnect(box, &QXmlComboBox::currentItemChanged, nullptr, nullptr);
    // Named, so that the document exists before the folder is made in it.
    QDomDocument document(QStringLiteral("items"));
    const QDomElement folder = appendGroup(m_kov, document);
    // setContent and setSelectedObject run before the handler is connected, so filling a box never
    // sets the current channel.
    box->setContent(folder, true);
    box->setSelectedObject(selection());
    if (CurrentItemInterface* current = m_kov ? m_kov->currentItem() : nullptr)
        connect(box, &QXmlComboBox::currentItemChanged, this,
                [this, current](const QString& object) {
                    if (!m_following)
                        current->setAudioChannel(object);
                });
}

void QAudioGroupAction::onDevicesChanged()
{
    for (QXmlComboBox* box : boxes())
        fill(box);
}

void QAudioGroupAction::onAudioChannelChanged()
{
    ConnectionManagerInterface* connection = m_kov ? m_kov->connectionManager() : nullptr;
    // Without a connection the boxes are left unchanged.
    if (!connection || !connection->isConnected())
        return;
    // The boxes show the choice made elsewhere; their showing the folder
    // for "none" must not come back as a choice of the folder.
    const QString channel = selection();
    m_following = true;
    for (QXmlComboBox* box : boxes())
        box->setSelectedObject(channel);
    m_following = false;
}

void QAudioGroupAction::onTriggered()
{
    // Unlike a choice made in a box, triggering the action always clears the channel.
    if (CurrentItemInterface* current = m_kov ? m_kov->currentItem() : nullptr)
        current->setAudioChannel(QString());
}
