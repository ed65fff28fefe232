#pragma once

#include <QDialog>
#include <QPoint>

class KovInterface;
class LocalSettingsInterface;
class QHBoxLayout;
class QIntValidator;
class QLabel;
class QLineEdit;
class QModelIndex;
class QQuickAccessCompleter;
class QQuickAccessManager;
class QStandardItemModel;
class QTimer;
class QuickAccessItemInterface;

// The quick access pop-up: a small frameless window on top of everything
// with the list's icon and title and a number field whose completer shows
// the numbered rows. Enter, a click on a row, the choice timer or a key that
// is no digit applies the chosen row. It can be dragged anywhere and keeps
// its place in the machine's settings. The object names ("quickAccessDialog"
// and its parts) keep keyboard shortcuts out of it.
class QQuickAccessDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(QQuickAccessDialog)

public:
    static const int PositionDelay = 500;

    QQuickAccessDialog(QQuickAccessManager* manager, KovInterface* root, QWidget* parent, Qt::WindowFlags flags);

    bool isOpen() const { return m_open; }
    QLineEdit* lineEdit() const { return m_lineEdit; }
    QQuickAccessCompleter* completer() const { return m_completer; }

public slots:
    void prepareItem(QString itemId);
    void chooseElement(int elementNumber);
    void chooseElement(const QModelIndex& index);
    void chooseCurrentElement();
    void save();
    void startTimeout();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void openList();
    void hideAll();

    KovInterface* m_root;
    QPoint m_dragStart;
    QHBoxLayout* m_layout;
    QLabel* m_icon;
    QLabel* m_info;
    QQuickAccessManager* m_manager;
    // Not owned.
    QuickAccessItemInterface* m_item = nullptr;
    // A child of the pop-up; null without a settings manager.
    LocalSettingsInterface* m_settings = nullptr;
    QIntValidator* m_validator;
    QTimer* m_choiceTimer;
    QTimer* m_positionTimer;
    QQuickAccessCompleter* m_completer;
    QLineEdit* m_lineEdit;
    QStandardItemModel* m_model = nullptr;
    bool m_open = false;
    QPoint m_position;
};
