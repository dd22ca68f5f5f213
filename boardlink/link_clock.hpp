#pragma once
// The clock that the link's time-outs and pauses are measured on: the
// monotonic clock, unless a test or a fuzz harness gives one of its own that
// moves only when it says, so that a time-out costs no real time.
#include "platform/pump.hpp"

namespace keld::board {

class LinkClock {
 public:
  virtual ~LinkClock() = default;
  virtual MonoClock::time_point now() = 0;
};

// The monotonic clock, shared by every link that is given no other.
LinkClock& SteadyLinkClock();

// A clock that moves only when its owner steps it (tests, fuzz harnesses):
// every time-out and delay measured on it is a count of those steps, however
// busy the machine.
class SteppedLinkClock : public LinkClock {
 public:
  MonoClock::time_point now() override { return t_; }
  void step(MonoClock::duration d) { t_ += d; }
  double seconds_since(MonoClock::time_point t0) const {
    return std::chrono::duration<double>(t_ - t0).count();
  }

 private:
  MonoClock::time_point t_{};
};

}  // namespace keld::board
