#pragma once

#include "QCoreCallback.h"
#include "QIfPtr.h"
#include "QSettingsFileFolders.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>

class IfGetFile;
class IfGetFileList;
class IfLoginCmd;
class IfObjectProxy;
class IfSaveFile;
class KovInterface;
struct QSettingsFileInfo;

// Keeps one remote profile's settings files in step with the management
// server, through core's object "object.SettingsFileManager": a login, then
// either the download phase (connecting: local files the server does not
// list are deleted, new and changed ones downloaded) or the upload phase
// (disconnecting, administrators only: files the server holds but this
// machine does not are deleted there, new and changed local files sent).
// One command is in flight at a time; a failed file asks the operator
// (Retry, Ignore, Cancel). Every phase ends with exactly one of the three
// "...Finnished" signals, unless the client is destroyed first.
//
// GUI thread only: command completions arrive through callbacks posted to
// the root's GUI-thread task scheduler.
class QSettingsFileClient : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(QSettingsFileClient)

public:
    // The profile's GUI folder is the control's settings path + "/" + id, its
    // core folder core's settings base path + "/core/global/" + id; both are
    // created when missing. An id that is not a valid profile id names no
    // folder: nothing is created and both file phases end in failure.
    QSettingsFileClient(KovInterface* kov, const QString& profileId, QObject* parent = nullptr);
    // Drops every subscription and releases the commands; sends nothing.
    ~QSettingsFileClient() override;

    void setServer(const QString& address, int port, const QString& login, const QString& password);
    void login();
    void updateFiles();
    void saveFiles();
    bool isAdmin() const { return m_admin; }

    const QSettingsFileFolders& folders() const { return m_folders; }

signals:
    void loginFinnished(bool success);
    void performingAction(QString message);
    void error(QString message);
    void updatingFiles(int number);
    void updateFinnished(bool success);
    void savingFiles(int number);
    void saveFinnished(bool success);

private:
    enum class Mode { Download, Upload };
    // What the error box left to its caller.
    enum class Next { GoOn, Stop };
    // Who the client's lines come from in the log.
    static constexpr const char* kLogId = "Connection Manager";
    // How many of a listing's refused ids its line names.
    static constexpr int kShownRefusals = 5;

    struct Download
    {
        QIfPtr<IfGetFile> command;
        qint64 date = 0; // the server's modification time of the file
    };

    void onLoginDone();
    void onDownloadPlan();
    void onDownloadDone();
    void onUploadPlan();
    void onUploadDone();

    // The server's list with every id that cannot name a local file left
    // out (logged and reported together); false for a failed or malformed
    // list.
    bool takeFileList(QStringList* names, QList<QSettingsFileInfo>* infos);
    // Logs and reports the ids of one listing that were left out, in one
    // line: their count and the first of them (printable, each cut to what
    // a widget shows).
    void reportRefused(int count, const QStringList& first);
    void sendDownloadHead();
    // Sends the first upload that can be sent; ends the phase when none is
    // left. Stops when the error box did.
    void sendUploadHead();
    void endDownload(bool success);
    void endUpload(bool success);
    Next errorBox(const QString& message, Mode mode);
    void clearDownloads();
    void clearUploads();

    void closeConnection();
    void log(const QString& message, const char* id = kLogId);
    // The line with the management server's address.
    void logWithAddress(const QString& message);
    bool proxyAttached() const;

    KovInterface* m_kov;
    QIfPtr<IfObjectProxy> m_proxy;
    QSettingsFileFolders m_folders;

    QIfPtr<IfLoginCmd> m_loginCommand;
    QIfPtr<IfGetFileList> m_listCommand;
    std::deque<Download> m_downloads;
    std::deque<QIfPtr<IfSaveFile>> m_uploads;

    // After the commands, so that they go first: no completion reaches a
    // client whose commands are gone.
    QCoreCallback m_loginCallbacks;
    QCoreCallback m_listCallbacks;
    QCoreCallback m_downloadCallbacks;
    QCoreCallback m_uploadCallbacks;

    bool m_admin = false;
    QString m_address;
    int m_port = 0;
    QString m_login;
    QString m_password;
};
