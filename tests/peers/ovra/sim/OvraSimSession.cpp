/*
 * Frames one accepted TCP connection in both directions and can distort what it sends. Reading
 * loops through readHeader, readPayload, the handler's onRecord and back to readHeader. Each
 * pending operation holds a shared pointer, so the session stays alive until its handlers have
 * run. Sending appends framed records to m_queue, and writeNext writes them one at a time: whole,
 * cut in the middle, or a byte a second, as m_output, m_wholeFrames and m_stalled decide. finish
 * runs once, on a read or write error, an oversized length or close(); it shuts the socket and
 * tells the handler through onClosed.
 */
#include "OvraSimSession.h"

#include "OvraSimRecords.h"

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>

namespace ovrasim {

namespace asio = boost::asio;

OvraSimSession::OvraSimSession(asio::ip::tcp::socket socket, int id, int link,
                               OvraSimSessionHandler& handler)
    : m_socket(std::move(socket))
    , m_id(id)
    , m_link(link)
    , m_handler(handler)
    , m_trickleTimer(m_socket.get_executor())
{
    boost::system::error_code ignored;
    // Frames are written whole, so Nagle batching is switched off; if setting the option fails,
    // the session runs anyway.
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
                         // m_finished catches a close that happened while the read was pending, so
                         // no record is parsed after onClosed.
                         if (error || self->m_finished) {
                             self->finish();
                             return;
                         }
                         // Copied into a vector for OvraSimRecords::u32; bytes 0 to 3 give the
                         // type and bytes 4 to 7 the payload length.
                         const std::vector<uint8_t> header(self->m_header.begin(), self->m_header.end());
                         self->m_type = OvraSimRecords::u32(header, 0);
                         const uint32_t length = OvraSimRecords::u32(header, 4);
                         // A length above 1 MiB ends the connection instead of being allocated.
                         if (length > kMaxPayload) {
                             self->finish();
                             return;
                         }
                         // Sized to exactly the announced length, so async_read fills all of it
                         // before the handler runs.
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
        // The handler may send, close or change the payload in place; the next header is read only
        // if the connection is still open.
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
    // A closed session returns false, so callers can tell a dead connection from a dropped frame.
    if (m_finished)
        return false;
    // Silent and a stalled Cut still return true, but the frame is thrown away without touching
    // the queue or m_queuedBytes.
    if (m_output == Output::Silent || m_stalled)
        return true;
    std::vector<uint8_t> frame;
    frame.reserve(8 + payload.size());
    OvraSimRecords::putU32(frame, 0, type);
    OvraSimRecords::putU32(frame, 4, uint32_t(payload.size()));
    frame.insert(frame.end(), payload.begin(), payload.end());
    // The count includes the 8-byte header, so a 10-byte payload adds 18.
    m_queuedBytes += frame.size();
    m_queue.push_back(std::move(frame));
    writeNext();
    return true;
}

void OvraSimSession::setOutput(Output output)
{
    m_output = output;
    // Everything already queued, including a frame being written, keeps leaving whole; the new
    // mode starts with the frame after them.
    m_wholeFrames = m_queue.size();
}

void OvraSimSession::writeNext()
{
    // Only one write is in flight at a time; m_writing also stays set through the trickle pause,
    // so a send in between cannot start a second write.
    if (m_writing || m_queue.empty() || m_finished || m_stalled)
        return;
    // Normal and Silent always write whole frames; Cut and Trickle do so only while m_wholeFrames
    // is nonzero.
    const bool whole = m_wholeFrames > 0 || m_output == Output::Normal || m_output == Output::Silent;
    if (!whole && m_output == Output::Trickle) {
        writeTrickleByte();
        return;
    }
    m_writing = true;
    auto self = shared_from_this();
    if (!whole) {
        // Up to the middle of the frame (at least a byte of it, never all),
        // then silence with the connection open.
        const std::vector<uint8_t>& frame = m_queue.front();
        // A frame has at least 8 bytes, so an 18-byte frame sends 9; half of a frame of 2 or more
        // bytes is always less than the whole frame.
        const size_t half = std::max<size_t>(1, frame.size() / 2);
        asio::async_write(m_socket, asio::buffer(frame.data(), half),
                          [self](const boost::system::error_code& error, size_t) {
                              self->m_writing = false;
                              // After the half frame, every later write is refused and the rest of
                              // the queue is dropped, leaving the peer waiting on an open
                              // connection.
                              self->m_stalled = true;
                              self->m_queue.clear();
                              self->m_queuedBytes = 0;
                              if (error)
                                  self->finish();
                          });
        return;
    }
    asio::async_write(m_socket, asio::buffer(m_queue.front()),
                      [self](const boost::system::error_code& error, size_t) {
                          self->m_writing = false;
                          if (error || self->m_finished) {
                              self->finish();
                              return;
                          }
                          // Popped only after the write has completed, because the buffer given to
                          // async_write is the queue's front element.
                          self->m_queuedBytes -= self->m_queue.front().size();
                          self->m_queue.pop_front();
                          if (self->m_wholeFrames > 0)
                              --self->m_wholeFrames;
                          self->writeNext();
                      });
}

void OvraSimSession::writeTrickleByte()
{
    m_writing = true;
    auto self = shared_from_this();
    // m_trickled marks how far earlier ticks got into the front frame; a 12-byte frame takes 12
    // writes and about 12 seconds.
    const std::vector<uint8_t>& frame = m_queue.front();
    asio::async_write(m_socket, asio::buffer(frame.data() + m_trickled, 1),
                      [self](const boost::system::error_code& error, size_t) {
                          if (error || self->m_finished) {
                              self->m_writing = false;
                              self->finish();
                              return;
                          }
                          // When the frame's last byte is out, the offset resets and the frame
                          // leaves the queue.
                          if (++self->m_trickled == self->m_queue.front().size()) {
                              self->m_trickled = 0;
                              self->m_queuedBytes -= self->m_queue.front().size();
                              self->m_queue.pop_front();
                          }
                          self->m_trickleTimer.expires_after(std::chrono::seconds(1));
                          self->m_trickleTimer.async_wait([self](const boost::system::error_code& waited) {
                              self->m_writing = false;
                              // finish cancels the timer; the cancelled wait then ends the trickle
                              // instead of writing again.
                              if (waited || self->m_finished)
                                  return;
                              self->writeNext();
                          });
                      });
}

void OvraSimSession::close()
{
    finish();
}

void OvraSimSession::finish()
{
    // Runs once, so onClosed is called once even when several failing handlers and close() all
    // arrive.
    if (m_finished)
        return;
    m_finished = true;
    m_trickleTimer.cancel();
    boost::system::error_code ignored;
    m_socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    // The queue stays: a write under way still owns its buffer until its
    // handler has run.
    m_socket.close(ignored);
    // The handler may drop its shared pointer here; pending handlers still hold self, so the
    // object lives until they have run.
    m_handler.onClosed(*this);
}

} // namespace ovrasim
