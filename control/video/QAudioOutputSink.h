#pragma once

#include <QAudio>
#include <QObject>

class QAudioDeviceInfo;
class QAudioFormat;
class QAudioOutput;
class QIODevice;

// The audio player's one output: a push-mode QAudioOutput that is opened,
// written to and closed. Tests put a recording sink in its place, since
// machines without a sound device cannot play.
class QAudioOutputSink : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(QAudioOutputSink)

public:
    explicit QAudioOutputSink(QObject* parent = nullptr);
    ~QAudioOutputSink() override;

    // Replaces the output by a new one for that device and format, started
    // in push mode. False when it gave nothing to write to.
    virtual bool open(const QAudioDeviceInfo& device, const QAudioFormat& format, int bufferBytes);
    // Stops and deletes the output; its signals go with it.
    virtual void close();
    // Writes what fits into the output's buffer; the rest is lost. Nothing
    // is written without an open output.
    virtual qint64 write(const char* data, qint64 size);
    // No output, or one that stopped.
    virtual bool isStopped() const;
    virtual QAudio::Error error() const;

signals:
    void stateChanged(QAudio::State state);
    void notify(qint64 bytesFree, qint64 elapsedUSecs, qint64 processedUSecs);

private:
    void onNotify();

    QAudioOutput* m_output = nullptr;
    QIODevice* m_device = nullptr;
};
