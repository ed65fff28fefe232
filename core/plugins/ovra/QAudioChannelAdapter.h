#pragma once

#include "IfAudioChannelService.h"
#include "IfMediaObjectAsync.h"
#include "QCoreRefCounted.h"
#include "QIfPtr.h"

#include <QtGlobal>

// The sink of an audio channel's decoder: every decoded frame is published
// to the channel's frame subscribers. It keeps the channel's service alive
// for as long as the decoder holds it.
class QAudioChannelAdapter final : public QCoreRefCounted<IfMediaObjectAsync>
{
    Q_DISABLE_COPY(QAudioChannelAdapter)

public:
    explicit QAudioChannelAdapter(IfAudioChannelService* service);

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    // Called on a CPU-pool thread for each decoded frame.
    bool process(IfFrame* frame) override;
    void cancel() override {}

    virtual bool _query(const Uuid& id, void** out);

private:
    ~QAudioChannelAdapter() override = default;

    QIfPtr<IfAudioChannelService> m_service;
};
