// A few reader threads that do jobs ahead of the one thread that needs their results, so
// that the reading of files overlaps the walk that asks for them. The walk takes each
// result back in its own order and never waits for a job that no reader has begun: it then
// does that job itself.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace floppex {

class ReadAhead {
public:
    class Job {
    public:
        virtual ~Job() = default;
        /// Does the work, on a reader thread or on the taking thread.
        virtual void run() = 0;

    private:
        friend class ReadAhead;
        enum class State { Queued, Running, Done };
        // Changed under the pool's mutex; read without it by a taker waiting for Done.
        std::atomic<State> m_state = State::Queued;
        std::exception_ptr m_error; // set before m_state becomes Done
    };

    /// readers threads (started when the first job comes), at most window jobs handed over
    /// and not taken back at a time.
    ReadAhead(int readers, int window);
    /// Stops the readers: a job being done is finished, queued ones are left undone.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    int readers() const { return m_readers; }
    /// Whether another job may be handed over now.
    bool hasRoom() const { return m_readers > 0 && m_outstanding < m_window; }
    /// Hands job over to the readers. Only the thread that takes the results posts.
    void post(std::shared_ptr<Job> job);
    /// Makes job's results ready: does it here when no reader has begun it, otherwise waits
    /// for the reader; what the job threw is thrown here.
    void take(Job& job);
    /// Gives up a posted job whose results are not wanted.
    void drop(Job& job);

    /// The readers a machine of hardware threads gets: a handful, and never as many as the
    /// cores, so the walk keeps one.
    static int defaultReaders(unsigned hardware);

private:
    void serve(const std::stop_token& stop);

    const int m_readers;
    const int m_window;
    int m_outstanding = 0; // posted and not yet taken or dropped (posting thread only)
    std::mutex m_mutex;
    std::condition_variable_any m_queued;
    std::condition_variable m_finished;
    std::deque<std::shared_ptr<Job>> m_queue;
    int m_sleeping = 0;                // readers waiting on m_queued (guarded by m_mutex)
    std::atomic<int> m_queuedJobs = 0; // m_queue's size, for readers looking for work
    // Last, so that the readers are stopped and joined before the rest goes.
    std::vector<std::jthread> m_threads;
};

} // namespace floppex
