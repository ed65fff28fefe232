#pragma once

#include <QtGlobal>

namespace boost { namespace asio { class io_context; } }

// Sockets, servers and their factories have no locks: every call belongs on
// the network thread, the thread that runs their socket service. A marker
// makes the network manager's thread count as that thread for its whole body
// (plug-ins start and exit outside the service's run); any thread inside the
// service's run counts as well.
class QNetworkThreadCheck
{
    Q_DISABLE_COPY(QNetworkThreadCheck)

public:
    // Marks the calling thread as the network thread of `context` until the
    // marker goes.
    explicit QNetworkThreadCheck(const boost::asio::io_context& context);
    ~QNetworkThreadCheck();

    static bool isNetworkThread(boost::asio::io_context& context);
    // Ends the process with a message naming the call and the wrong thread.
    [[noreturn]] static void fail(const char* call, bool onNetworkThread);

private:
    const boost::asio::io_context* m_previous;
};

// Active in every build but Release: a call from another thread is a bug
// that corrupts socket state silently, so the tests must see it.
#if defined(KOV_THREAD_CHECKS)
#define KOV_ASSERT_NETWORK_THREAD(context, call) \
    do { \
        if (!QNetworkThreadCheck::isNetworkThread(context)) \
            QNetworkThreadCheck::fail(call, false); \
    } while (false)
// For calls that wait for the network thread and would wait for ever there.
#define KOV_ASSERT_NOT_NETWORK_THREAD(context, call) \
    do { \
        if (QNetworkThreadCheck::isNetworkThread(context)) \
            QNetworkThreadCheck::fail(call, true); \
    } while (false)
#else
#define KOV_ASSERT_NETWORK_THREAD(context, call) \
    do { \
    } while (false)
#define KOV_ASSERT_NOT_NETWORK_THREAD(context, call) \
    do { \
    } while (false)
#endif
