/*
 * Maps settings group names to INI files under a base folder and hands out counted group objects
 * over them. Base path and profile share one mutex and are read together in open, so a group gets
 * a folder and profile that belong together, the same profile it is later checked against through
 * isCurrentProfile. Core groups live in base/core/, local and global ones in a folder per profile
 * below it. A name that cannot be a safe path part is refused and logged instead of opened.
 */
#include "QCoreSettingsManager.h"

#include "CoreWideText.h"
#include "IfAppLog.h"
#include "QCoreSettings.h"
#include "QueryAnswer.h"

#include <QMutexLocker>

namespace {

// A profile or a file name part lands in a file path: it must name exactly
// one entry inside its folder.
bool isSafePathPart(const QString& part)
{
    // "" and "a..b" are refused, as is any part holding a separator or NUL.
    return !part.isEmpty() && !part.contains(QLatin1Char('/')) && !part.contains(QLatin1Char('\\'))
           && !part.contains(QLatin1String("..")) && !part.contains(QChar(u'\0'));
}

// Keeps a refused name on one readable log line.
QString printable(QString text)
{
    // NUL, LF and CR become the visible escapes \0, \n and \r.
    return text.replace(QChar(u'\0'), QLatin1String("\\0"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"));
}

} // namespace

QCoreSettingsManager::QCoreSettingsManager(IfAppLog* log)
    : m_log(log)
{
}

QCoreSettingsManager::~QCoreSettingsManager() = default;

bool QCoreSettingsManager::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownInterface::IID || id == IfSettingsManager::IID)
        return QueryAnswer::give<IfSettingsManager>(out, this);
    return QueryAnswer::refuse(out);
}

void QCoreSettingsManager::setBasePath(const QString& folder)
{
    QMutexLocker lock(&m_mutex);
    m_basePath = folder;
}

void QCoreSettingsManager::setProfile(const QString& connectionId)
{
    QMutexLocker lock(&m_mutex);
    m_profile = connectionId;
}

void QCoreSettingsManager::clearProfile()
{
    QMutexLocker lock(&m_mutex);
    m_profile = QString();
}

bool QCoreSettingsManager::isCurrentProfile(const QString& profile)
{
    QMutexLocker lock(&m_mutex);
    // A null profile matches nothing, so after clearProfile every group reports invalid.
    return !m_profile.isNull() && m_profile == profile;
}

void QCoreSettingsManager::addLog(const QString& text)
{
    // Without a log given at construction, lines are dropped.
    if (m_log)
        m_log->add(text, QStringLiteral("settings"), QStringLiteral("Core"));
}

QString QCoreSettingsManager::basePath()
{
    QMutexLocker lock(&m_mutex);
    return m_basePath;
}

bool QCoreSettingsManager::openCore(const wchar_t* group, IfSettings** out)
{
    return open(Family::Core, coreFromWide(group), out);
}

bool QCoreSettingsManager::openCore(const QString& group, IfSettings** out)
{
    return open(Family::Core, group, out);
}

bool QCoreSettingsManager::openLocal(const QString& group, IfSettings** out)
{
    return open(Family::Local, group, out);
}

bool QCoreSettingsManager::openLocal(const wchar_t* group, IfSettings** out)
{
    return open(Family::Local, coreFromWide(group), out);
}

bool QCoreSettingsManager::openGlobal(const QString& group, IfSettings** out)
{
    return open(Family::Global, group, out);
}

bool QCoreSettingsManager::openGlobal(const wchar_t* group, IfSettings** out)
{
    return open(Family::Global, coreFromWide(group), out);
}

bool QCoreSettingsManager::open(Family family, const QString& group, IfSettings** out)
{
    if (out)
        *out = nullptr;
    if (!out)
        return false;

    // The first dotted part names the file; the whole name is its section.
    const QString filePart = group.section(QLatin1Char('.'), 0, 0);
    QString profile;
    QString fileName;
    QString refusal;
    {
        // Profile and folder are taken under one lock so a concurrent setProfile cannot mix an old
        // folder with a new profile.
        QMutexLocker lock(&m_mutex);
        profile = m_profile;
        // With base "/data", profile "c1", family Local and group "video.codec", the file is
        // "/data/core/local/c1/video.ini".
        QString folder = m_basePath + QLatin1String("/core/");
        if (family != Family::Core)
            folder += (family == Family::Local ? QLatin1String("local/") : QLatin1String("global/")) + profile
                      + QLatin1Char('/');
        if (!isSafePathPart(filePart))
            refusal = QStringLiteral("Settings group \"%1\" cannot be opened: \"%2\" is no safe file name.")
                          .arg(printable(group), printable(filePart));
        else if (family != Family::Core && !isSafePathPart(profile))
            refusal = profile.isEmpty()
                          ? QStringLiteral("Settings group \"%1\" cannot be opened: no profile is current.")
                                .arg(printable(group))
                          : QStringLiteral("Settings group \"%1\" cannot be opened: profile \"%2\" is no safe "
                                           "folder name.")
                                .arg(printable(group), printable(profile));
        else
            fileName = folder + filePart + QLatin1String(".ini");
    }
    // The log is written after the lock is released, so addLog never runs under the mutex.
    if (!refusal.isEmpty()) {
        addLog(refusal);
        return false;
    }
    // The caller receives the one reference taken by incRef.
    auto* settings = new QCoreSettings(this, profile, fileName, group);
    settings->incRef();
    *out = settings;
    return true;
}
