#pragma once

#include <QString>

#include <deque>
#include <optional>
#include <utility>

// Where a runner that reads a run's files ahead stands. The run asks for its files one by one,
// usually in list order, and the runner starts the next ones meanwhile; a request that is not
// the file foreseen drops what was under way.
struct AheadCursor
{
    int asked = 0; // requests so far: the list position of the next one foreseen
    int next = 0; // the list position of the next file to start ahead

    bool atStart() const { return asked == 0 && next == 0; }

    // Counts a request and gives its list position; no file before it is started ahead.
    int countRequest()
    {
        const int position = asked++;
        if (next <= position)
            next = position + 1;
        return position;
    }
};

// The job at the front of `jobs`, taken off the queue, when it is the one for this request: the
// list position and the path foreseen.
template <typename Job>
std::optional<Job> takeForeseen(std::deque<Job>& jobs, int position, const QString& path)
{
    if (jobs.empty() || jobs.front().position != position || jobs.front().path != path)
        return std::nullopt;
    std::optional<Job> job(std::move(jobs.front()));
    jobs.pop_front();
    return job;
}
