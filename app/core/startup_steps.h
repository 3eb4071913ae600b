// The features' share of start-up: steps that run, in the order registered, once the card
// start-up sequence is through and before the UIM status is read (the sweep of the messages
// waiting on the card is one). Each step runs on the GUI thread and hands its card work to the
// card thread; it calls `done` once when it is through.
#pragma once

#include <functional>
#include <vector>

namespace k2760 {

struct CardStartupResult;

enum class StepOutcome {
  Continue,  // go on with the next step
  CardGone,  // the card went away: start-up ends with the pulled-out message
};

using StartupStep =
    std::function<void(const CardStartupResult& card, std::function<void(StepOutcome)> done)>;

class StartupSteps {
 public:
  void Add(StartupStep step) { steps_.push_back(std::move(step)); }
  const std::vector<StartupStep>& Steps() const { return steps_; }

 private:
  std::vector<StartupStep> steps_;
};

}  // namespace k2760
