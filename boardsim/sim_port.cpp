/*
 * Implements a serial port whose far end is a Units object in the same process. write feeds bytes
 * to the units at once and queues their reply chunks with due times on the link clock. Each
 * poll_events call moves at most one due chunk into the receive queue and then reports events
 * through the handler. trigger releases held chunks, and the test controls in the header shape
 * open, baud and unplugging.
 */
#include "boardsim/sim_port.hpp"

#include <algorithm>

namespace keld::sim {

SimPort::SimPort(SimConfig config, board::LinkClock& clock) : units_(std::move(config)), clock_(clock) {}

bool SimPort::open() {
  calls.push_back("open");
  // A second open without close fails, and the error text names the port number.
  if (open_) {
    error_ = "Port " + std::to_string(number_) + " is already open";
    return false;
  }
  // An empty openable set lets every port number open.
  if (!openable.empty() && !openable.count(number_)) {
    error_ = "Port " + std::to_string(number_) + " (simulated) cannot be opened: no such port";
    return false;
  }
  open_ = true;
  // Each open starts at 9600 baud with an empty receive queue. Replies still in flight stay queued
  // and arrive later.
  baud_ = 9600;
  queue_.clear();
  return true;
}

void SimPort::close() {
  calls.push_back("close");
  open_ = false;
  queue_.clear();
}

bool SimPort::set_baud_rate(int baud) {
  if (!open_) return false;
  if (refuse_baud_ports.count(number_)) return false;
  baud_ = baud;
  return true;
}

// A held chunk is due never. Otherwise the fractional delay in milliseconds is added to the
// clock's now.
void SimPort::schedule(std::vector<Chunk> chunks) {
  const auto now = clock_.now();
  for (auto& c : chunks) {
    auto due = c.held ? MonoClock::time_point::max()
                      : now + std::chrono::duration_cast<MonoClock::duration>(
                                  std::chrono::duration<double, std::milli>(c.delay_ms));
    // Due times never decrease. If chunk A is due at now+400 and chunk B asks for 10 ms, B becomes
    // due at now+400, and anything behind a held chunk is held too.
    if (!flight_.empty()) due = std::max(due, flight_.back().due);  // one line: in order
    flight_.push_back({due, std::move(c)});
  }
}

bool SimPort::write(const uint8_t* data, size_t n) {
  calls.push_back("write");
  if (!open_) {
    error_ = "the port is not open";
    return false;
  }
  if (unplugged) {
    error_ = "the device of port " + std::to_string(number_) + " has gone";
    return false;
  }
  schedule(units_.feed(data, n));
  return true;
}

// Every held chunk becomes due now, and that includes those held only because they sat behind a
// held one. The notice the units give for the trigger is queued after them.
void SimPort::trigger() {
  const auto now = clock_.now();
  for (Timed& t : flight_)
    if (t.due == MonoClock::time_point::max()) t.due = now;
  schedule(units_.trigger());
}

void SimPort::drain_output(int) { calls.push_back("drain"); }

void SimPort::discard_output() { calls.push_back("discard_output"); }

void SimPort::discard_input() {
  calls.push_back("discard_input");
  queue_.clear();
}

std::vector<uint8_t> SimPort::read() {
  // Takes input_length_ bytes per read (1 by default), or the whole queue when the length is 0 or
  // less.
  return queue_.take(input_length_ > 0 ? static_cast<size_t>(input_length_) : queue_.size());
}

void SimPort::poll_events() {
  std::vector<int> events;
  // The swap hands the raised codes to this poll and leaves raised_ empty for the next one.
  events.swap(raised_);
  // A real port reports a device that has gone on every read it tries.
  if (open_ && unplugged) {
    error_ = "the device of port " + std::to_string(number_) + " has gone";
    events.push_back(board::kErDevice);
  }
  if (!flight_.empty() && flight_.front().due <= clock_.now()) {
    Chunk c = std::move(flight_.front().chunk);
    flight_.pop_front();
    if (open_ && !unplugged) {  // bytes reaching a closed port are lost
      if (c.error) events.push_back(c.error);
      // Room is the free space below buffer_size_. With 20000 bytes and 19990 queued, a 25-byte
      // chunk stores 10 bytes and raises kErRxOver. A size of 0 or less means no limit.
      size_t room = buffer_size_ > 0 && queue_.size() < static_cast<size_t>(buffer_size_)
                        ? static_cast<size_t>(buffer_size_) - queue_.size()
                        : 0;
      if (buffer_size_ <= 0) room = c.bytes.size();
      queue_.append(c.bytes.data(), std::min(room, c.bytes.size()));
      if (room < c.bytes.size()) events.push_back(board::kErRxOver);
    }
  }
  if (!handler_) return;
  for (int e : events) handler_(e);
  // With a threshold above zero, the receive event fires on every poll while the queue holds at
  // least that many bytes.
  if (open_ && threshold_ > 0 && queue_.size() >= static_cast<size_t>(threshold_))
    handler_(board::kEvReceive);
}

}  // namespace keld::sim
