/*
 * Keeps a thread-local pointer to the context a marker names; markers nest, each restoring the
 * pointer it found when it is destroyed.
 */
#include "QNetworkThreadCheck.h"

#include <boost/asio/io_context.hpp>

#include <cstdio>
#include <cstdlib>

namespace {

thread_local const boost::asio::io_context* t_networkContext = nullptr;

} // namespace

QNetworkThreadCheck::QNetworkThreadCheck(const boost::asio::io_context& context)
    : m_previous(t_networkContext)
{
    t_networkContext = &context;
}

QNetworkThreadCheck::~QNetworkThreadCheck()
{
    t_networkContext = m_previous;
}

bool QNetworkThreadCheck::isNetworkThread(boost::asio::io_context& context)
{
    // The marker covers the manager's thread outside run; running_in_this_thread covers threads
    // inside the context's run.
    return t_networkContext == &context || context.get_executor().running_in_this_thread();
}

void QNetworkThreadCheck::fail(const char* call, bool onNetworkThread)
{
    std::fprintf(stderr, "%s called %s the network thread\n", call, onNetworkThread ? "on" : "outside");
    std::fflush(stderr);
    std::abort();
}
