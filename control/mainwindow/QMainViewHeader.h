#pragma once

#include <QFrame>
#include <QVariantHash>

class GlobalSettingsInterface;
class KovInterface;
class LocalSettingsInterface;
class QAdminManager;
class QHBoxLayout;
class QLabel;
class QMainViewTabBar;
class QMainViewToolBar;
class QPropertyAnimation;
class QResizeEvent;
class QToolAreaView;

// The strip across the top of the tabbed main view: the brand's logo, the
// tab bar, the operator's tool area and the toolbar. Docked it takes its own
// room above the tab pages; undocked it lies over them and slides up out of
// sight and back (the main view decides when). Tabs may be dragged only
// while an administrator is logged in.
class QMainViewHeader : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY(QMainViewHeader)

public:
    // The header takes both settings objects as Qt children.
    QMainViewHeader(KovInterface* kov, LocalSettingsInterface* local, GlobalSettingsInterface* global,
                    const QVariantHash& context, QWidget* parent);
    ~QMainViewHeader() override;

    bool isDocked() const { return m_docked; }
    bool isSlidOut() const { return m_slidOut; }
    // Both do nothing for a docked header.
    void slideIn();
    void slideOut();
    void setHeaderGeometry(int x, int y, int width, int height);

    QMainViewTabBar* tabBar() const { return m_tabBar; }
    QMainViewToolBar* toolBar() const { return m_toolBar; }
    QToolAreaView* toolArea() const { return m_toolArea; }
    QLabel* logo() const { return m_logo; }

signals:
    void dockedChanged();

public slots:
    void setDocked(bool dock);

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void updateLoginState();
    void onShowFinished();
    void onHideFinished();

private:
    KovInterface* m_kov;
    QAdminManager* m_admin = nullptr;
    QHBoxLayout* m_layout = nullptr;
    QLabel* m_logo = nullptr;
    QMainViewTabBar* m_tabBar = nullptr;
    QToolAreaView* m_toolArea = nullptr;
    QMainViewToolBar* m_toolBar = nullptr;
    QPropertyAnimation* m_showAnimation = nullptr;
    QPropertyAnimation* m_hideAnimation = nullptr;
    bool m_docked = true;
    bool m_slidOut = false;
    int m_height = 54;
};
