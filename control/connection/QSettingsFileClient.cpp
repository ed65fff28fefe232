/*
 * Moves a profile's settings files between the local folders and a management server through
 * core's SettingsFileManager proxy. After setServer and login, updateFiles and saveFiles each
 * fetch the server's file list and build a plan. Downloading deletes local files the server no
 * longer lists and queues a GetFile for each new or changed file. Uploading queues server-side
 * deletions and a SaveFile for each new or changed local file. Each queue is served one command at
 * a time from its front, and a failure opens a Retry, Ignore or Cancel box. Both phases end by
 * closing the connection and emitting their finished signal.
 */
#include "QSettingsFileClient.h"

#include "AppLogInterface.h"
#include "CoreMessage.h"
#include "IfApp.h"
#include "IfConnectionManagerMessages.h"
#include "IfObjectManager.h"
#include "IfObjectProxy.h"
#include "IfSettingsManager.h"
#include "KovInterface.h"
#include "LoopGuard.h"
#include "QAppLog.h"
#include "QKovTaskScheduler.h"
#include "QSettingsFileBlock.h"
#include "QSettingsFileList.h"
#include "QSettingsGroup.h"
#include "QSettingsManager.h"
#include "SettingsFileId.h"
#include "ShownText.h"

#include <QMessageBox>
#include <QPointer>

namespace {

const QString kCore = QStringLiteral("core");

IfTaskQueue* guiQueue(KovInterface* kov)
{
    // Null when there is no control or GUI thread; the callback sets and settingsFileManager both
    // depend on it.
    return kov && kov->guiThread() ? static_cast<IfTaskScheduler*>(kov->guiThread()) : nullptr;
}

QSettingsFileFolders profileFolders(KovInterface* kov, const QString& profileId)
{
    IfApp* app = kov ? kov->app() : nullptr;
    // A profile name that QSettingsGroup rejects is never joined into a path; such a name, like a
    // missing settings manager, gives default-constructed folders.
    if (!app || !app->settingsManager() || !QSettingsGroup::isValidName(profileId))
        return QSettingsFileFolders();
    const QString base = app->settingsManager()->basePath();
    // The control's settings storage reads the profile's files from its own
    // settings path, which the start option "settings_path" may move away
    // from core's base path.
    const QString gui = kov->settings() ? kov->settings()->settingsPath() + QLatin1Char('/') + profileId
                                        : QStringLiteral("%1/gui/%2").arg(base, profileId);
    // With base "/b" and profile "p", the core folder is "/b/core/global/p" and, without control
    // settings, the GUI folder is "/b/gui/p".
    return QSettingsFileFolders(gui, QStringLiteral("%1/core/global/%2").arg(base, profileId));
}

QIfPtr<IfObjectProxy> settingsFileManager(KovInterface* kov)
{
    QIfPtr<IfObjectProxy> proxy;
    IfApp* app = kov ? kov->app() : nullptr;
    void* out = nullptr;
    // Completions must reach the GUI thread; without its scheduler nothing is sent.
    if (app && guiQueue(kov) && app->objectManager()
        && app->objectManager()->queryObject(QStringLiteral("object.SettingsFileManager"), IfObjectProxy::IID,
                                             &out))
        proxy.adopt(static_cast<IfObjectProxy*>(out));
    // The proxy stays null when any piece is missing, and proxyAttached() then reports false.
    return proxy;
}

bool isDeletion(IfSaveFile* upload)
{
    const QSaveFileRequest* request = cmdRequest(upload);
    // A size or date of -1 is how onUploadPlan marks a server-side deletion.
    return request->fileInfo.size == -1 || request->fileInfo.date == -1;
}

} // namespace

// The proxy is looked up once here, so a manager missing at construction makes every later phase
// end at once.
QSettingsFileClient::QSettingsFileClient(KovInterface* kov, const QString& profileId, QObject* parent)
    : QObject(parent),
      m_kov(kov),
      m_proxy(settingsFileManager(kov)),
      m_folders(profileFolders(kov, profileId)),
      m_loginCallbacks(guiQueue(kov)),
      m_listCallbacks(guiQueue(kov)),
      m_downloadCallbacks(guiQueue(kov)),
      m_uploadCallbacks(guiQueue(kov))
{
}

QSettingsFileClient::~QSettingsFileClient()
{
    // Dropping every callback keeps a pending command's completion from reaching a destroyed
    // client.
    m_loginCallbacks.disconnectAll();
    m_listCallbacks.disconnectAll();
    m_downloadCallbacks.disconnectAll();
    m_uploadCallbacks.disconnectAll();
}

void QSettingsFileClient::setServer(const QString& address, int port, const QString& login, const QString& password)
{
    m_address = address;
    m_port = port;
    m_login = login;
    m_password = password;
}

bool QSettingsFileClient::proxyAttached() const
{
    return m_proxy && m_proxy->isAttached();
}

// ---- Login

void QSettingsFileClient::login()
{
    // Any earlier login's callback is dropped, so only the newest command can report.
    m_loginCallbacks.disconnectAll();
    m_loginCommand = makeCoreMessage<IfLoginCmd>(m_kov->app(), "LoginCmd");
    // Failure is reported through loginFinnished(false) before login() returns.
    if (!m_loginCommand || !proxyAttached()) {
        emit loginFinnished(false);
        return;
    }
    QLoginRequest* request = cmdRequest(m_loginCommand.get());
    request->address = m_address;
    request->port = m_port;
    request->login = m_login;
    request->password = m_password;
    m_loginCallbacks.connect(m_loginCommand->notify(), this, &QSettingsFileClient::onLoginDone);
    logWithAddress(QStringLiteral("Logging in..."));
    m_proxy->send(m_loginCommand.get());
}

void QSettingsFileClient::onLoginDone()
{
    // A notification for an unfinished command is ignored.
    if (!m_loginCommand || !m_loginCommand->isDone())
        return;
    m_loginCallbacks.disconnectAll();
    const bool ok = m_loginCommand->isSucceeded();
    if (ok) {
        // The admin flag gates saveFiles: without it the upload phase ends without sending
        // anything.
        m_admin = cmdResponse(m_loginCommand.get())->admin;
    } else {
        logWithAddress(QStringLiteral("Unable to log in!"));
        m_admin = false;
    }
    emit loginFinnished(ok);
}

// ---- Shared by both phases

bool QSettingsFileClient::takeFileList(QStringList* names, QList<QSettingsFileInfo>* infos)
{
    m_listCallbacks.disconnectAll();
    const QGetFileListResponse* list = m_listCommand->isSucceeded() ? cmdResponse(m_listCommand.get()) : nullptr;
    // Every name needs its information entry to be compared.
    if (!list || list->infoList.size() < list->nameList.size()) {
        log(QStringLiteral("Unable to get list of configuration files!"));
        return false;
    }
    int refused = 0;
    QStringList firstRefused;
    // names and infos stay index-aligned, because each id goes into both or into neither.
    for (int i = 0; i < list->nameList.size(); ++i) {
        const QString& id = list->nameList.at(i);
        if (!isSafeFileId(id)) {
            // Never joined into a path: not downloaded, not deleted here or there.
            if (refused++ < kShownRefusals)
                firstRefused.append(ShownText::cut(printableFileId(id)));
            continue;
        }
        names->append(id);
        infos->append(list->infoList.at(i));
    }
    if (refused > 0)
        reportRefused(refused, firstRefused);
    return true;
}

void QSettingsFileClient::reportRefused(int count, const QStringList& first)
{
    // One line for the whole listing: a server listing thousands of such
    // names at every connect would otherwise push the history out of the log.
    const QString names = first.join(QStringLiteral(", ")) + (count > first.size() ? QStringLiteral(", ...") : QString());
    if (count == 1) {
        log(QStringLiteral("Unable to download file: %1").arg(names));
        emit error(tr("Unable to download file: %1").arg(names));
    } else {
        log(QStringLiteral("Unable to download %1 files: %2").arg(QString::number(count), names));
        emit error(tr("Unable to download %1 files: %2").arg(QString::number(count), names));
    }
}

QSettingsFileClient::Next QSettingsFileClient::errorBox(const QString& message, Mode mode)
{
    QPointer<QSettingsFileClient> self(this);
    QMessageBox box(QMessageBox::Warning, tr("Error!"), message,
                    QMessageBox::Retry | QMessageBox::Ignore | QMessageBox::Cancel);
    // ownerAlive() returning false means this client was deleted while the box was open.
    const LoopGuard loop(this, &box);
    const int answer = box.exec();
    // The box's event loop may have ended the connection and this client,
    // or the control.
    if (!loop.ownerAlive())
        return Next::Stop;

    if (answer == QMessageBox::Ignore) {
        emit error(message);
        // A receiver of error may delete the client, so the QPointer is checked before the caller
        // is told to go on.
        return self ? Next::GoOn : Next::Stop;
    }
    const bool retry = answer == QMessageBox::Retry;
    // Retry and Cancel both drop the current phase's queue first; Retry then plans the phase again
    // from a new list, and Cancel ends it as failed. Either way the caller must stop.
    if (mode == Mode::Download) {
        clearDownloads();
        if (retry) {
            log(QStringLiteral("Update retry."));
            updateFiles();
        } else {
            endDownload(false);
        }
    } else {
        clearUploads();
        if (retry) {
            log(QStringLiteral("Save retry."));
            saveFiles();
        } else {
            endUpload(false);
        }
    }
    return Next::Stop;
}

void QSettingsFileClient::closeConnection()
{
    if (!m_proxy)
        return;
    // Fire and forget: no callback is connected for the close.
    QIfPtr<IfCloseConnectionMsg> message = makeCoreMessage<IfCloseConnectionMsg>(m_kov->app(), "CloseConnectionMsg");
    if (message)
        m_proxy->send(message.get());
}

void QSettingsFileClient::log(const QString& message, const char* id)
{
    if (m_kov && m_kov->appLog())
        m_kov->appLog()->write(message, QString::fromLatin1(id));
}

void QSettingsFileClient::logWithAddress(const QString& message)
{
    // The management server's address goes in the log's address column.
    if (QAppLog* appLog = m_kov ? m_kov->log() : nullptr)
        appLog->write(message, QString::fromLatin1(kLogId), m_address);
}

// ---- Download phase

void QSettingsFileClient::updateFiles()
{
    m_listCallbacks.disconnectAll();
    // Invalid folders end the phase as failed, while a missing command or detached proxy ends it
    // as success with nothing changed.
    if (!m_folders.isValid()) {
        endDownload(false);
        return;
    }
    m_listCommand = makeCoreMessage<IfGetFileList>(m_kov->app(), "GetFileList");
    if (!m_listCommand || !proxyAttached()) {
        endDownload(true);
        return;
    }
    m_listCallbacks.connect(m_listCommand->notify(), this, &QSettingsFileClient::onDownloadPlan);
    log(QStringLiteral("Updating settings from server."));
    m_proxy->send(m_listCommand.get());
}

void QSettingsFileClient::onDownloadPlan()
{
    if (!m_listCommand || !m_listCommand->isDone())
        return;
    QStringList names;
    QList<QSettingsFileInfo> infos;
    if (!takeFileList(&names, &infos)) {
        endDownload(true);
        return;
    }

    QSettingsFileList local = m_folders.localList();
    QList<QSettingsFileList::Entry> deletions;
    // An empty list from the server deletes nothing.
    if (!names.isEmpty()) {
        // Walking backwards keeps earlier indices valid for removeAt, and prepend keeps the
        // deletions in local-list order.
        for (int i = local.size() - 1; i >= 0; --i) {
            if (!names.contains(local.entries().at(i).baseName)) {
                deletions.prepend(local.entries().at(i));
                local.removeAt(i);
            }
        }
    }
    clearDownloads();
    for (int i = 0; i < names.size(); ++i) {
        const QSettingsFileList::Entry* found = local.find(names.at(i));
        // A file is skipped only when both its date and its size match the server's. Any
        // difference, or a missing local file, queues a GetFile that carries the server's date.
        if (found && found->modified == infos.at(i).date && found->size == infos.at(i).size)
            continue;
        Download download{makeCoreMessage<IfGetFile>(m_kov->app(), "GetFile"), infos.at(i).date};
        if (!download.command)
            continue;
        cmdRequest(download.command.get())->fileId = names.at(i);
        m_downloadCallbacks.connect(download.command->notify(), this, &QSettingsFileClient::onDownloadDone);
        m_downloads.push_back(download);
    }
    // The count covers deletions and downloads: 2 deletions and 3 changed files give 5.
    emit updatingFiles(deletions.size() + int(m_downloads.size()));

    for (const QSettingsFileList::Entry& file : deletions) {
        emit performingAction(tr("Deleting file ") + file.baseName);
        // Deletions run synchronously before any download is sent, and Ignore on a failure moves
        // on to the next one.
        if (QFile::remove(file.path))
            continue;
        log(QStringLiteral("Unable to delete file: %1").arg(file.path), "ConnectionManager");
        if (errorBox(tr("Unable to delete file: %1").arg(file.baseName), Mode::Download) == Next::Stop)
            return;
    }
    if (m_downloads.empty())
        endDownload(true);
    else
        sendDownloadHead();
}

void QSettingsFileClient::sendDownloadHead()
{
    // Only the front command is sent; the others wait in m_downloads for onDownloadDone.
    IfGetFile* head = m_downloads.front().command.get();
    emit performingAction(tr("Updating file ") + cmdRequest(head)->fileId);
    m_proxy->send(head);
}

void QSettingsFileClient::onDownloadDone()
{
    // With one command sent at a time, only the front can be finishing, and any other notification
    // is ignored.
    if (m_downloads.empty() || !m_downloads.front().command->isDone())
        return;
    Download head = m_downloads.front();
    IfGetFile* command = head.command.get();
    const QString id = cmdRequest(command)->fileId;
    QString failure;
    if (command->isSucceeded()) {
        const QGetFileResponse* response = cmdResponse(command);
        // Unpacked into the file as it goes: the plain file is never held
        // beside the block.
        switch (m_folders.writeBlock(response->dir == kCore, id, response->contents, head.date)) {
        case QSettingsFileBlock::Unpacked::Whole:
            break;
        case QSettingsFileBlock::Unpacked::BadBlock:
            failure = tr("Unable to download file: %1").arg(id);
            break;
        case QSettingsFileBlock::Unpacked::WriteFailed:
            failure = tr("Unable to open file: %1 for update").arg(id);
            break;
        }
    } else {
        failure = tr("Unable to download file: %1").arg(id);
    }
    // Ignore falls through, and the file is then dropped as if it had been done; Retry and Cancel
    // have already reset the phase.
    if (!failure.isEmpty() && errorBox(failure, Mode::Download) == Next::Stop)
        return;

    m_downloadCallbacks.disconnect(command->notify());
    m_downloads.pop_front();
    // The answer, held here alone now, goes before the next file is asked
    // for or the views load.
    head.command.reset();
    if (m_downloads.empty()) {
        m_downloadCallbacks.disconnectAll();
        endDownload(true);
    } else {
        sendDownloadHead();
    }
}

void QSettingsFileClient::endDownload(bool success)
{
    log(success ? QStringLiteral("Update finnished.") : QStringLiteral("Update terminated."));
    // The connection is closed on success and failure alike.
    closeConnection();
    emit updateFinnished(success);
}

void QSettingsFileClient::clearDownloads()
{
    m_downloadCallbacks.disconnectAll();
    m_downloads.clear();
}

// ---- Upload phase

void QSettingsFileClient::saveFiles()
{
    m_listCallbacks.disconnectAll();
    if (!m_folders.isValid()) {
        endUpload(false);
        return;
    }
    // Without admin rights or an attached proxy nothing is uploaded, and the phase still reports
    // success.
    if (!m_admin || !proxyAttached()) {
        endUpload(true);
        return;
    }
    m_listCommand = makeCoreMessage<IfGetFileList>(m_kov->app(), "GetFileList");
    if (!m_listCommand) {
        endUpload(true);
        return;
    }
    m_listCallbacks.connect(m_listCommand->notify(), this, &QSettingsFileClient::onUploadPlan);
    log(QStringLiteral("Saving files on server."));
    m_proxy->send(m_listCommand.get());
}

void QSettingsFileClient::onUploadPlan()
{
    if (!m_listCommand || !m_listCommand->isDone())
        return;
    QStringList names;
    QList<QSettingsFileInfo> infos;
    if (!takeFileList(&names, &infos)) {
        endUpload(true);
        return;
    }

    const QSettingsFileList local = m_folders.localList();
    clearUploads();
    auto queue = [this](const QString& id, const QSettingsFileInfo& info) {
        QIfPtr<IfSaveFile> upload = makeCoreMessage<IfSaveFile>(m_kov->app(), "SaveFile");
        // A command the factory cannot make is skipped silently, so the plan can hold fewer
        // entries than there are differences.
        if (!upload)
            return;
        QSaveFileRequest* request = cmdRequest(upload.get());
        request->fileId = id;
        request->fileInfo = info;
        m_uploadCallbacks.connect(upload->notify(), this, &QSettingsFileClient::onUploadDone);
        m_uploads.push_back(upload);
    };
    // Server-side deletions first, then the new and changed local files.
    for (const QString& id : names) {
        // A listed id with no local file becomes a deletion.
        if (!local.contains(id)) {
            QSettingsFileInfo gone;
            gone.size = -1;
            gone.date = -1;
            queue(id, gone);
        }
    }
    for (const QSettingsFileList::Entry& file : local.entries()) {
        const int k = names.indexOf(file.baseName);
        // Same rule as the download plan: equal date and size mean the file is unchanged.
        if (k >= 0 && infos.at(k).date == file.modified && infos.at(k).size == file.size)
            continue;
        QSettingsFileInfo info;
        info.size = int(file.size);
        info.date = file.modified;
        // The local folder the file sits in decides which folder name goes to the server.
        info.dir = m_folders.coreHolds(file.fileName) ? kCore : QStringLiteral("gui");
        queue(file.baseName, info);
    }

    if (m_uploads.empty()) {
        endUpload(true);
        return;
    }
    emit savingFiles(int(m_uploads.size()));
    sendUploadHead();
}

void QSettingsFileClient::sendUploadHead()
{
    // The loop continues only past files that cannot be read and that the operator chose to
    // Ignore. Every sent command returns at once and resumes in onUploadDone.
    while (!m_uploads.empty()) {
        IfSaveFile* head = m_uploads.front().get();
        QSaveFileRequest* request = cmdRequest(head);
        if (isDeletion(head)) {
            emit performingAction(tr("Deleting file ") + request->fileId);
            m_proxy->send(head);
            return;
        }
        emit performingAction(tr("Saving file ") + request->fileId);
        // Read only now, so that one file's contents at most are held.
        const bool core = request->fileInfo.dir == kCore;
        QByteArray contents;
        qint64 date = 0;
        if (m_folders.read(core, request->fileId, &contents, &date)) {
            // What is sent is what was read, in case the file changed since the plan.
            request->fileInfo.size = contents.size();
            request->fileInfo.date = date;
            request->contents = QSettingsFileBlock::pack(contents);
            m_proxy->send(head);
            return;
        }
        // Never sent empty: that would replace the server's copy with nothing.
        log(QStringLiteral("Unable to open file: %1!").arg(m_folders.filePath(core, request->fileId)),
            "ConnectionManager");
        if (errorBox(tr("Unable to upload file: %1").arg(request->fileId), Mode::Upload) == Next::Stop)
            return;
        m_uploadCallbacks.disconnect(head->notify());
        m_uploads.pop_front();
    }
    // Reached when every remaining entry was skipped.
    m_uploadCallbacks.disconnectAll();
    endUpload(true);
}

void QSettingsFileClient::onUploadDone()
{
    if (m_uploads.empty() || !m_uploads.front()->isDone())
        return;
    IfSaveFile* head = m_uploads.front().get();
    // A failed command that the operator Ignores is dropped like a success, and the next one is
    // sent.
    if (!head->isSucceeded()) {
        const QString id = cmdRequest(head)->fileId;
        const QString message = isDeletion(head) ? tr("Unable to delete file: %1").arg(id)
                                                 : tr("Unable to upload file: %1").arg(id);
        if (errorBox(message, Mode::Upload) == Next::Stop)
            return;
    }
    m_uploadCallbacks.disconnect(head->notify());
    m_uploads.pop_front();
    sendUploadHead();
}

void QSettingsFileClient::endUpload(bool success)
{
    // Without admin the log says not saved, even though saveFinnished may report success.
    log(m_admin && success ? QStringLiteral("Settings was saved.") : QStringLiteral("Settings was not saved."));
    closeConnection();
    emit saveFinnished(success);
}

void QSettingsFileClient::clearUploads()
{
    m_uploadCallbacks.disconnectAll();
    m_uploads.clear();
}
