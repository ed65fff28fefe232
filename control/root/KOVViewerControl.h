#pragma once

#include <QWidget>

class QCloseEvent;
class QEvent;
class QKov;
class QMainApplicationView;
class QResizeEvent;

// The control a container embeds: it makes the application root, which
// builds the managers and loads core, and tears it down again. One control
// has one root for its whole life. The control's published interface also
// carries the members it inherits from the widget.
//
// Its end comes from the container, which closes it and deletes it later:
// closing ends the control's own menus, dialogs and drags, and the delete
// waits until their loops have returned. The control takes the loops of its
// whole library as its own (one control per process: the root sets the
// application's identity, style and translations for the process too).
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
    // Deletes the window, ends the connection at once, without uploading
    // settings files, then deletes the root, which stops core.
    ~KOVViewerControl() override;

public slots:
    QKov* app();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QKov* m_root;
    // The operator's window "window1", filling the control; it goes before
    // the root.
    QMainApplicationView* m_mainView = nullptr;
};
