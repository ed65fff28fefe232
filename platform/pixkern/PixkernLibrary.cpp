#include "PixkernLibrary.h"

#include "QSwsContextCache.h"

#include <QMutex>

extern "C" {
#include <libavutil/log.h>
}

namespace {

QMutex s_mutex;
int s_starts = 0;

} // namespace

bool initPixkernLibrary()
{
    QMutexLocker lock(&s_mutex);
    if (s_starts++ == 0) {
        // Damaged pictures from the network are expected and handled by
        // dropping them; the codecs must not flood the standard error.
        av_log_set_level(AV_LOG_FATAL);
    }
    return true;
}

bool exitPixkernLibrary()
{
    QMutexLocker lock(&s_mutex);
    if (s_starts == 0)
        return false;
    if (--s_starts == 0)
        QSwsContextCache::clear();
    return true;
}
