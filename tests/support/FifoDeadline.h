#pragma once
// Runs a step that must refuse a FIFO rather than wait for a writer. When it
// has not ended by the deadline, the FIFO is opened for writing and closed,
// which lets a reader blocked on it see its end: the test then fails instead
// of hanging.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace testsupport {

// True when the step ended by itself before the deadline; an exception of
// the step passes on.
inline bool EndsWithoutWriter(const std::string& fifo, const std::function<void()>& step,
                              std::chrono::seconds deadline = std::chrono::minutes(2))
{
    std::promise<void> done;
    std::future<void> ended = done.get_future();
    std::thread worker([&] {
        try {
            step();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    const bool inTime = ended.wait_for(deadline) == std::future_status::ready;
    while (ended.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    worker.join();
    ended.get();  // the step's own exception
    return inTime;
}

}  // namespace testsupport
