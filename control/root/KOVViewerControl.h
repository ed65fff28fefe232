#pragma once

#include <QWidget>

class QKov;

// The control a container embeds: it makes the application root, which
// builds the managers and loads core, and tears it down again. One control
// has one root for its whole life. The control's published interface also
// carries the members it inherits from the widget.
class KOVViewerControl : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("ClassID", "{6EE2ACF1-8495-4738-8160-4176DA150EA5}")
    Q_CLASSINFO("InterfaceID", "{91ADBA41-AA2C-4407-913D-303BBE0C9E6D}")
    Q_CLASSINFO("EventsID", "{293BB74D-9A93-4bc9-9A83-2A634916CEBF}")
    Q_CLASSINFO("ToSubClass", "KOVViewerControl")
    Q_DISABLE_COPY(KOVViewerControl)

public:
    explicit KOVViewerControl(QWidget* parent = nullptr);
    // Ends the connection at once, without uploading settings files, then
    // deletes the root, which stops core.
    ~KOVViewerControl() override;

public slots:
    QKov* app();

private:
    QKov* m_root;
    // LATER (main view "window1", issue 34): QMainApplicationView* m_mainView,
    // made after the root with (this, root, 0, "window1") at the control's
    // full rectangle, kept at it by resizeEvent, deleted before the root.
};
