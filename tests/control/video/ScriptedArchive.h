#pragma once

#include "IfApp.h"
#include "IfArchive.h"
#include "IfArchiveReader.h"
#include "IfMediaStream.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QVector>

#include <memory>
#include <vector>

class IfMediaStreamObserver;

// A merged archive stream over a fixed list of frame times, driven by the
// test: a seek leaves the next time at 0 until ready() is called, as a real
// stream does while it waits for the server. Every step is recorded with the
// wall-clock time it happened at. Thread-safe.
class ScriptedStream final : public IfMediaStream
{
public:
    struct Step
    {
        qint64 time;
        qint64 wallMs;
    };

    explicit ScriptedStream(QVector<qint64> frames);

    bool setObserver(IfMediaStreamObserver* observer) override;
    bool removeObserver(IfMediaStreamObserver* observer) override;
    bool hasObserver() override;
    qint64 beginTime() override;
    qint64 endTime() override;
    qint64 currentTime() override;
    void setMode(int mode) override;
    int mode() override;
    bool seek(qint64 time) override;
    qint64 nextTime() override;
    bool step() override;

    // After a seek: the frame after the sought time (before it, backward)
    // becomes the next one, and the observer hears of it.
    void ready();
    // Sets the next time and tells the observer, as the stream does when it
    // runs dry or loses its source.
    void announce(qint64 nextTime);

    std::vector<Step> steps();
    void clearSteps();
    int seeks();

private:
    // Under the lock: the frame after (forward) or before (backward) `time`,
    // -1 past the end.
    qint64 following(qint64 time) const;
    void notify(qint64 nextTime);

    QMutex m_mutex;
    QElapsedTimer m_clock;
    QVector<qint64> m_frames;
    IfMediaStreamObserver* m_observer = nullptr;
    qint64 m_current = 0;
    qint64 m_next = 0;
    int m_mode = 0;
    int m_seeks = 0;
    std::vector<Step> m_steps;
};

// A core application object with an archive of scripted readers, one stream
// each, and nothing else.
class ScriptedApp final : public IfApp, public IfArchive
{
public:
    explicit ScriptedApp(const std::vector<QVector<qint64>>& readers);
    ~ScriptedApp();

    ScriptedStream* stream(int reader) { return m_readers.at(size_t(reader))->stream.get(); }

    bool query(const Uuid&, void**) override { return false; }
    IfCmdLine* cmdLine() override { return nullptr; }
    IfAppLog* log() override { return nullptr; }
    IfPluginManager* pluginManager() override { return nullptr; }
    IfObjectManager* objectManager() override { return nullptr; }
    IfTaskQueue* threadPoolCpu() override { return nullptr; }
    IfTaskQueue* threadPoolTask() override { return nullptr; }
    IfTaskScheduler* taskScheduler() override { return nullptr; }
    IfFrameAllocator* frameAllocator() override { return nullptr; }
    IfConnectionManager* connectionManager() override { return nullptr; }
    IfSettingsManager* settingsManager() override { return nullptr; }
    IfIoManager* ioManager() override { return nullptr; }
    IfDeviceManager* deviceManager() override { return nullptr; }
    IfSchedulerItemFactory* schedulerItemFactory() override { return nullptr; }
    IfNetworkManager* networkManager() override { return nullptr; }
    IfArchive* archive() override { return this; }
    QThread* taskSchedulerThread() override { return nullptr; }
    QThread* networkManagerThread() override { return nullptr; }

    int readerCount() override { return int(m_readers.size()); }
    IfArchiveReader* reader(int index) override;

private:
    class Reader final : public IfArchiveReader
    {
    public:
        explicit Reader(QVector<qint64> frames) : stream(std::make_unique<ScriptedStream>(std::move(frames))) {}
        bool query(const Uuid&, void**) override { return false; }
        void setMapRange(qint64 begin, qint64 end) override
        {
            mapBegin_ = begin;
            mapEnd_ = end;
        }
        qint64 mapBegin() override { return mapBegin_; }
        qint64 mapEnd() override { return mapEnd_; }
        IfNotify* changeNotify() override { return nullptr; }
        IfMediaStream* primaryStream() override { return stream.get(); }
        IfMediaStream* secondaryStream() override { return nullptr; }
        bool addPrimary(IfMediaStream*) override { return false; }
        bool removePrimary(IfMediaStream*) override { return false; }
        bool addSecondary(IfMediaStream*) override { return false; }
        bool removeSecondary(IfMediaStream*) override { return false; }
        bool addMember(IfMediaStream*) override { return false; }
        bool removeMember(IfMediaStream*) override { return false; }

        std::unique_ptr<ScriptedStream> stream;
        qint64 mapBegin_ = 0;
        qint64 mapEnd_ = 0;
    };

    std::vector<std::unique_ptr<Reader>> m_readers;
};
