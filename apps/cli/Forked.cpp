/*
 * Runs pieces of work in forked copies of the process and gathers their text through pipes.
 * RunForked keeps a queue of running copies; Start adds one, and Collect reads its answer to the
 * end and reaps it. Each started copy must be collected exactly once, as that closes its pipe and
 * frees its process entry.
 */
#include "Forked.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <iostream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace pb::cli {

namespace {

constexpr int kRetries = 5;

struct Copy {
    pid_t pid = -1;
    int fd = -1;
    std::size_t index = 0;
};

// A pipe may take only part of the text at a time, so this goes on from where the last write
// stopped.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<Copy> Start(const ForkedWork& work, std::size_t index) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return std::nullopt;
    }
    // Buffered output would otherwise be written twice, once by each process.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const bool ok = WriteAll(fds[1], work());
        ::close(fds[1]);
        // No destructors, no exit handlers: they belong to the original.
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    // The original's write end has to be closed by now, or Collect would never see the end of the
    // text.
    return Copy{pid, fds[0], index};
}

std::optional<std::string> Collect(const Copy& copy) {
    std::string text;
    char buffer[4096];
    for (;;) {
        // Reads to the end before waiting for the process: a copy with more text than the pipe
        // holds would block in its write, and waiting first would hang both.
        const ssize_t n = ::read(copy.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(copy.fd);
    int status = 0;
    while (::waitpid(copy.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::vector<std::optional<std::string>> RunForked(const std::vector<ForkedWork>& work, int jobs) {
    std::vector<std::optional<std::string>> answers(work.size());
    std::deque<Copy> running;
    const std::size_t limit = static_cast<std::size_t>(std::max(1, jobs));
    for (std::size_t i = 0; i < work.size(); ++i) {
        if (running.size() >= limit) {
            // Waits for the oldest copy, even if a later one is done sooner.
            answers[running.front().index] = Collect(running.front());
            running.pop_front();
        }
        auto copy = Start(work[i], i);
        // A busy machine may refuse a new process for a moment: let the
        // running copies end, then try again, rather than lose the work.
        for (int retry = 0; !copy && retry < kRetries; ++retry) {
            for (const Copy& c : running) {
                answers[c.index] = Collect(c);
            }
            running.clear();
            // The pauses double: 50, 100, 200, 400 and 800 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(50 << retry));
            copy = Start(work[i], i);
        }
        if (copy) {
            running.push_back(*copy);
        }
    }
    for (const Copy& copy : running) {
        answers[copy.index] = Collect(copy);
    }
    return answers;
}

}  // namespace pb::cli
