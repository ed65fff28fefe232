/*
 * Wraps one QAudioOutput at a time: open closes any previous output, starts a new one in push mode
 * and relays its state and notify signals; write pushes bytes into the device that start returned.
 */
#include "QAudioOutputSink.h"

#include <QAudioDeviceInfo>
#include <QAudioOutput>

QAudioOutputSink::QAudioOutputSink(QObject* parent)
    : QObject(parent)
{
}

QAudioOutputSink::~QAudioOutputSink()
{
    close();
}

bool QAudioOutputSink::open(const QAudioDeviceInfo& device, const QAudioFormat& format, int bufferBytes)
{
    close();
    m_output = new QAudioOutput(device, format, this);
    connect(m_output, &QAudioOutput::stateChanged, this, &QAudioOutputSink::stateChanged);
    connect(m_output, &QAudioOutput::notify, this, &QAudioOutputSink::onNotify);
    // The buffer size is set before start, since QAudioOutput applies it only when starting.
    m_output->setBufferSize(bufferBytes);
    m_device = m_output->start();
    // A device that failed to open is never written to.
    if (m_output->error() != QAudio::NoError)
        m_device = nullptr;
    return m_device != nullptr;
}

void QAudioOutputSink::close()
{
    if (!m_output)
        return;
    // Disconnecting first keeps the stop's state change from reaching this sink's listeners.
    m_output->disconnect(this);
    m_output->stop();
    delete m_output;
    m_output = nullptr;
    m_device = nullptr;
}

qint64 QAudioOutputSink::write(const char* data, qint64 size)
{
    return m_device ? m_device->write(data, size) : 0;
}

bool QAudioOutputSink::isStopped() const
{
    return !m_output || m_output->state() == QAudio::StoppedState;
}

QAudio::Error QAudioOutputSink::error() const
{
    // Without an output the error reads as OpenError.
    return m_output ? m_output->error() : QAudio::OpenError;
}

void QAudioOutputSink::onNotify()
{
    if (m_output)
        emit notify(m_output->bytesFree(), m_output->elapsedUSecs(), m_output->processedUSecs());
}
