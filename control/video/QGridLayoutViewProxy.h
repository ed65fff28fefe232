#pragma once

#include <QRect>
#include <QWidget>

class KovInterface;
class QPushButton;

// The frame of one grid area that hosts an embedded view (a log, a web page
// ...) instead of video: the view fills it, and a small delete button in its
// top-right corner asks to empty the area. A child of the grid view.
class QGridLayoutViewProxy : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QGridLayoutViewProxy)

public:
    QGridLayoutViewProxy(KovInterface* kov, QWidget* parent, int id, bool floating);

    int id() const { return m_id; }
    bool isFloating() const { return m_floating; }
    QWidget* widget() const { return m_widget; }
    QPushButton* deleteButton() const { return m_deleteButton; }

    // Takes the view as a child, below the delete button, filling the frame.
    void setWidget(QWidget* widget);
    // The frame's geometry in its parent; the button keeps to its corner.
    void setArea(const QRect& rect);
    void setDeleteButtonVisible(bool visible);

signals:
    void closed(int id);

public slots:
    void onClose();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_id;
    bool m_floating;
    QWidget* m_widget = nullptr;
    QPushButton* m_deleteButton;
};
