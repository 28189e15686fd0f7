// The demo host's worker pool: runs the calls of one batch on all cores, each
// worker taking the next index until the batch is done.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vantorix::demo {

class ThreadPool {
public:
    explicit ThreadPool(unsigned threads) {
        for (unsigned t = 0; t < threads; ++t) workers_.emplace_back([this] { work(); });
    }
    ~ThreadPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }
    size_t size() const { return workers_.size(); }

    // Calls task(i) for every i < count on the workers; returns when all are done.
    void run(size_t count, const std::function<void(size_t)>& task) {
        std::unique_lock<std::mutex> lock(mutex_);
        task_ = &task;
        count_ = count;
        next_ = 0;
        finished_ = 0;
        ++batch_;
        wake_.notify_all();
        done_.wait(lock, [&] { return finished_ == count_; });
        task_ = nullptr;
    }

private:
    void work() {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || batch_ != seen; });
            if (stopping_) return;
            seen = batch_;
            while (task_ && next_ < count_) {
                const size_t i = next_++;
                const std::function<void(size_t)>* task = task_;
                lock.unlock();
                (*task)(i);
                lock.lock();
                if (++finished_ == count_) done_.notify_all();
            }
        }
    }

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(size_t)>* task_ = nullptr;
    size_t count_ = 0, next_ = 0, finished_ = 0;
    uint64_t batch_ = 0;
    bool stopping_ = false;
};

}  // namespace vantorix::demo
