#include "OvraSimSession.h"

#include "OvraSimRecords.h"

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

namespace ovrasim {

namespace asio = boost::asio;

OvraSimSession::OvraSimSession(asio::ip::tcp::socket socket, int id, int link,
                               OvraSimSessionHandler& handler)
    : m_socket(std::move(socket))
    , m_id(id)
    , m_link(link)
    , m_handler(handler)
{
    boost::system::error_code ignored;
    m_socket.set_option(asio::ip::tcp::no_delay(true), ignored);
}

void OvraSimSession::start()
{
    readHeader();
}

void OvraSimSession::readHeader()
{
    auto self = shared_from_this();
    asio::async_read(m_socket, asio::buffer(m_header),
                     [self](const boost::system::error_code& error, size_t) {
                         if (error || self->m_finished) {
                             self->finish();
                             return;
                         }
                         const std::vector<uint8_t> header(self->m_header.begin(), self->m_header.end());
                         self->m_type = OvraSimRecords::u32(header, 0);
                         const uint32_t length = OvraSimRecords::u32(header, 4);
                         if (length > kMaxPayload) {
                             self->finish();
                             return;
                         }
                         self->m_payload.assign(length, 0);
                         self->readPayload();
                     });
}

void OvraSimSession::readPayload()
{
    auto self = shared_from_this();
    auto done = [self](const boost::system::error_code& error, size_t) {
        if (error || self->m_finished) {
            self->finish();
            return;
        }
        self->m_handler.onRecord(*self, self->m_type, self->m_payload);
        if (!self->m_finished)
            self->readHeader();
    };
    if (m_payload.empty()) {
        // Nothing to read: hand the empty record over from the queue, not from here.
        asio::post(m_socket.get_executor(), [done] { done(boost::system::error_code(), 0); });
        return;
    }
    asio::async_read(m_socket, asio::buffer(m_payload), done);
}

bool OvraSimSession::send(uint32_t type, const std::vector<uint8_t>& payload)
{
    if (m_finished)
        return false;
    std::vector<uint8_t> frame;
    frame.reserve(8 + payload.size());
    OvraSimRecords::putU32(frame, 0, type);
    OvraSimRecords::putU32(frame, 4, uint32_t(payload.size()));
    frame.insert(frame.end(), payload.begin(), payload.end());
    m_queuedBytes += frame.size();
    m_queue.push_back(std::move(frame));
    writeNext();
    return true;
}

void OvraSimSession::writeNext()
{
    if (m_writing || m_queue.empty() || m_finished)
        return;
    m_writing = true;
    auto self = shared_from_this();
    asio::async_write(m_socket, asio::buffer(m_queue.front()),
                      [self](const boost::system::error_code& error, size_t) {
                          self->m_writing = false;
                          if (error || self->m_finished) {
                              self->finish();
                              return;
                          }
                          self->m_queuedBytes -= self->m_queue.front().size();
                          self->m_queue.pop_front();
                          self->writeNext();
                      });
}

void OvraSimSession::close()
{
    finish();
}

void OvraSimSession::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    boost::system::error_code ignored;
    m_socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    // The queue stays: a write under way still owns its buffer until its
    // handler has run.
    m_socket.close(ignored);
    m_handler.onClosed(*this);
}

} // namespace ovrasim
