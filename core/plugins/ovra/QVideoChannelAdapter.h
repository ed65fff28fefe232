#pragma once

#include "IfMediaObjectAsync.h"
#include "IfVideoChannelService.h"
#include "QCoreRefCounted.h"
#include "QIfPtr.h"

#include <QtGlobal>

// The sink of one stream's decoder: every decoded frame becomes the
// stream's current frame. It keeps the channel's service alive for as long
// as the decoder holds it, also after its observer has detached.
class QVideoChannelAdapter final : public QCoreRefCounted<IfMediaObjectAsync>
{
    Q_DISABLE_COPY(QVideoChannelAdapter)

public:
    QVideoChannelAdapter(int stream, IfVideoChannelService* service);

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    // Called on a CPU-pool thread for each decoded frame.
    bool process(IfFrame* frame) override;
    // The coded size of the picture that process takes next.
    void setPictureSize(int width, int height);
    void cancel() override {}

    virtual bool _query(const Uuid& id, void** out);

private:
    ~QVideoChannelAdapter() override = default;

    const int m_stream;
    QIfPtr<IfVideoChannelService> m_service;
};
