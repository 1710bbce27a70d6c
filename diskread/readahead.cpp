// Reader threads of the scan: a queue of jobs, done by whichever thread comes first.
#include "diskread/readahead.h"

#include <algorithm>
#include <chrono>

namespace floppex {

namespace {

// Jobs come a folder's worth at a time and are short (an open and a read or two), not much
// longer than putting a thread to sleep and waking it: readers look for work, and a taker
// for its job, this long before they sleep.
constexpr auto kSpin = std::chrono::microseconds(300);

template <class Ready> bool spinUntil(Ready ready) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

ReadAhead::ReadAhead(int readers, int window)
    : m_readers(std::max(readers, 0)), m_window(std::max(window, 1)) {}

ReadAhead::~ReadAhead() {
    for (auto& t : m_threads)
        t.request_stop();
    // The jthreads join as they go, before the queue and the mutex.
}

int ReadAhead::defaultReaders(unsigned hardware) {
    constexpr unsigned kMostReaders = 3;
    return hardware <= 1 ? 0 : static_cast<int>(std::min(hardware - 1, kMostReaders));
}

void ReadAhead::post(std::shared_ptr<Job> job) {
    if (m_threads.empty())
        for (int i = 0; i < m_readers; ++i)
            m_threads.emplace_back([this](const std::stop_token& stop) { serve(stop); });
    bool wake;
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
        ++m_queuedJobs;
        wake = m_sleeping > 0;
    }
    ++m_outstanding;
    if (wake) m_queued.notify_one();
}

void ReadAhead::take(Job& job) {
    --m_outstanding;
    std::unique_lock lock(m_mutex);
    if (job.m_state == Job::State::Queued) {
        // No reader has begun it: waiting would only leave this thread idle.
        job.m_state = Job::State::Running;
        lock.unlock();
        job.run();
        return;
    }
    lock.unlock();
    if (!spinUntil([&] { return job.m_state == Job::State::Done; })) {
        lock.lock();
        m_finished.wait(lock, [&] { return job.m_state == Job::State::Done; });
    }
    if (job.m_error) std::rethrow_exception(job.m_error);
}

void ReadAhead::drop(Job& job) {
    --m_outstanding;
    std::lock_guard lock(m_mutex);
    if (job.m_state == Job::State::Queued) job.m_state = Job::State::Done;
}

void ReadAhead::serve(const std::stop_token& stop) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_queue.empty()) {
            lock.unlock();
            spinUntil([&] { return stop.stop_requested() || m_queuedJobs.load() > 0; });
            lock.lock();
        }
        if (m_queue.empty()) {
            ++m_sleeping;
            m_queued.wait(lock, stop, [&] { return !m_queue.empty(); });
            --m_sleeping;
        }
        if (m_queue.empty() || stop.stop_requested()) return;
        // The job needed last: the taker is likely to reach the first ones before a
        // reader would finish them, and then does them itself.
        std::shared_ptr<Job> job = std::move(m_queue.back());
        m_queue.pop_back();
        --m_queuedJobs;
        if (job->m_state != Job::State::Queued) continue; // taken or dropped meanwhile
        job->m_state = Job::State::Running;
        lock.unlock();
        std::exception_ptr error;
        try {
            job->run();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        job->m_error = error;
        job->m_state = Job::State::Done;
        m_finished.notify_all();
    }
}

} // namespace floppex
