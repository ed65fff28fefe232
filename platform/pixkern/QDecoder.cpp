/*
 * Wraps QCodecDecoder so that each coded frame yields at most one picture: every finished picture
 * except the last has its reference dropped here.
 */
#include "QDecoder.h"

#include "IfFrame.h"
#include "QCodecDecoder.h"

#include <vector>

QDecoder::QDecoder(IfFrameAllocator* allocator)
    : m_codec(std::make_unique<QCodecDecoder>(allocator))
{
}

QDecoder::~QDecoder() = default;

bool QDecoder::process(IfFrame* in, IfFrame** out)
{
    if (!in || !out)
        return false;
    std::vector<IfFrame*> pictures;
    m_codec->decode(in, &pictures);
    if (pictures.empty())
        return false;
    for (size_t i = 0; i + 1 < pictures.size(); ++i)
        pictures[i]->decRef();
    *out = pictures.back();
    return true;
}
