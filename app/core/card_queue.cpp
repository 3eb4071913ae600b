#include "core/card_queue.h"

#include <QMetaObject>

namespace k2760 {

ThreadCardQueue::ThreadCardQueue(const CardLibrary& card)
    : card_(card), thread_(&ThreadCardQueue::Loop, this) {}

ThreadCardQueue::~ThreadCardQueue() { Stop(); }

void ThreadCardQueue::Stop() {
  *stopped_ = true;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    requests_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ThreadCardQueue::Post(Work work, std::function<void()> done) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    requests_.push_back({std::move(work), std::move(done)});
  }
  wake_.notify_one();
}

void ThreadCardQueue::Loop() {
  for (;;) {
    Request request;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
      if (stopping_) return;
      request = std::move(requests_.front());
      requests_.pop_front();
    }
    request.work(card_);
    if (!request.done) continue;
    // A queued call to an object that is gone by then is dropped by Qt; the flag covers the
    // time between Stop() and the object's end.
    QMetaObject::invokeMethod(
        &receiver_,
        [done = std::move(request.done), stopped = stopped_] {
          if (!*stopped) done();
        },
        Qt::QueuedConnection);
  }
}

void SyncCardQueue::Post(Work work, std::function<void()> done) {
  work(card_);
  if (done) done();
}

}  // namespace k2760
