#pragma once

#include "QBrowserFavoritesChange.h"
#include "QViewWidget.h"

#include <QString>
#include <QVariantMap>
#include <QVector>

class QHBoxLayout;
class QLineEdit;
class QMenu;
class QResizeEvent;
class QToolButton;
class QVBoxLayout;

// The view type "WebView": a web page in a tab, a panel or a layout area. It
// hosts our browser control and drives it by name only, and puts a
// navigation bar around it: back, forward, reload, stop, the address line,
// "Add bookmark", the options button and the bookmarks menu. It remembers the
// last page in its local settings ("currentPageUrl"), keeps its hide flag in
// its per-server settings ("hideButtonsOnLogout") and shares one bookmark
// list per server with every other browser view (group "browserFavorites",
// key "favorites"). Bookmarks are changed one change at a time on the list
// as stored, so views never write over each other's bookmarks. Only an
// administrator adds and manages bookmarks; everyone may choose them.
class QBrowserViewWidget : public QViewWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QBrowserViewWidget)

public:
    QBrowserViewWidget(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                       GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QBrowserViewWidget() override;

    bool save(GlobalSettingsInterface* settings) override;
    void load(GlobalSettingsInterface* settings) override;

public slots:
    void connectWithUrl(const QString& url);
    void connectWithUrl();
    // False while no administrator is logged in, for an empty name or
    // address, and for a name already taken.
    bool addToFavorites(const QString& title, const QString& url);
    void addToFavorites();
    void removeFromFavorites(const QString& title);
    void back();
    void forward();
    void stop();
    void home();
    void refresh();
    void manageFavorites();
    void toggleHidingButtonsOnLogout(bool on);
    void updateMenuHiddenState();
    void showConfigMenu();
    void on_WebBrowser_CommandStateChange(int cmd, bool on);
    void on_WebBrowser_NavigateComplete(const QString& url);

private slots:
    void updateFavoritesMenu();
    void saveCurrentPage();
    void loadCurrentPage();
    // The control refused an address: the address line shows the page again.
    void showCurrentPage();
    // Leaving the address line navigates only when its text was edited.
    void onAddressEditingFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupUi();
    // Puts the address line in the row of the buttons while that leaves it
    // room for an address, and on a row of its own below them otherwise.
    void arrangeAddressLine();
    bool isAdministrator() const;
    // Calls the control by name; nothing without a control.
    void callControl(const char* member);
    QString readControl(const char* member) const;
    // Applies the change to this view's list now and to the stored list at
    // the next save that holds the group's lock.
    void changeFavorites(const QVector<QBrowserFavoritesChange>& changes);
    void saveFavorites();
    void loadFavorites();

    QString m_lastUrl;
    QMenu* m_favoritesMenu = nullptr;
    bool m_hideButtonsOnLogout = false;

    // The form.
    QVBoxLayout* m_verticalLayout = nullptr;
    QWidget* m_buttonsWidget = nullptr;
    QVBoxLayout* m_barLayout = nullptr;
    QHBoxLayout* m_buttonsLayout = nullptr;
    QToolButton* m_backToolButton = nullptr;
    QToolButton* m_forwardToolButton = nullptr;
    QToolButton* m_refreshToolButton = nullptr;
    QToolButton* m_stopToolButton = nullptr;
    QLineEdit* m_urlLineEdit = nullptr;
    QToolButton* m_favoritesToolButton = nullptr;
    QToolButton* m_configToolButton = nullptr;
    QToolButton* m_goToToolButton = nullptr;
    QWidget* m_activeXWidget = nullptr;
    // The browser control inside activeXWidget; null when it could not be made.
    QWidget* m_browser = nullptr;

    QVariantMap m_favorites;
    GlobalSettingsInterface* m_favoritesSettings = nullptr;
    // Changes of this view not yet in the stored list, oldest first.
    QVector<QBrowserFavoritesChange> m_pendingFavorites;
};
