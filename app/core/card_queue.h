// The card thread. Every card command the program sends runs here, one request at a time and in
// the order given, because the card takes one command at a time and a silent or pulled-out card
// may hold a command for the whole answer timeout: the GUI thread never waits for it. A request
// is a function over the bound library (possibly several commands in a row); its `done` runs
// afterwards on the GUI thread with the result. Tests use SyncCardQueue, which runs both at once.
#pragma once

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace k2760 {

struct CardLibrary;

class CardQueue {
 public:
  using Work = std::function<void(const CardLibrary&)>;

  virtual ~CardQueue() = default;

  // Runs `work` on the card thread, then `done(result)` on the GUI thread.
  template <class Result>
  void Submit(std::function<Result(const CardLibrary&)> work, std::function<void(Result)> done) {
    auto result = std::make_shared<std::optional<Result>>();
    Post([work = std::move(work), result](const CardLibrary& card) { result->emplace(work(card)); },
         [done = std::move(done), result] {
           if (done && result->has_value()) done(std::move(**result));
         });
  }

  // A request without a result; `done` (may be empty) runs on the GUI thread afterwards.
  void Run(Work work, std::function<void()> done = {}) { Post(std::move(work), std::move(done)); }

 protected:
  virtual void Post(Work work, std::function<void()> done) = 0;
};

// The program's queue: one thread of its own. Construct and destroy it on the GUI thread.
class ThreadCardQueue final : public CardQueue {
 public:
  explicit ThreadCardQueue(const CardLibrary& card);
  ~ThreadCardQueue() override;

  // Drops the requests not yet started, waits for the running one and ends the thread; no `done`
  // runs after this. Close the port first: that releases a command waiting for the card at once.
  void Stop();

 protected:
  void Post(Work work, std::function<void()> done) override;

 private:
  struct Request {
    Work work;
    std::function<void()> done;
  };
  void Loop();

  const CardLibrary& card_;
  QObject receiver_;  // lives on the GUI thread: `done` is queued to it
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Request> requests_;
  bool stopping_ = false;
  std::shared_ptr<bool> stopped_ = std::make_shared<bool>(false);  // read on the GUI thread only
  std::thread thread_;
};

// Runs each request and its `done` at once on the caller's thread (logic tests).
class SyncCardQueue final : public CardQueue {
 public:
  explicit SyncCardQueue(const CardLibrary& card) : card_(card) {}

 protected:
  void Post(Work work, std::function<void()> done) override;

 private:
  const CardLibrary& card_;
};

}  // namespace k2760
