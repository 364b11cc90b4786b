#pragma once

#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <memory>

// The memory limit the helper runs under, in bytes; 0 for none.
std::uint64_t helperDataLimit();

// Holds each request to its own time limit, whatever the reader does. A request that runs over
// it ends the helper at once (exit status 1) with the answer "time" for that request on `out`;
// a file cut short under the reader while it is mapped ends it with that request's failure.
class RequestTimeLimit
{
public:
    explicit RequestTimeLimit(std::FILE* out);
    ~RequestTimeLimit();
    RequestTimeLimit(const RequestTimeLimit&) = delete;
    RequestTimeLimit& operator=(const RequestTimeLimit&) = delete;

    // From now, the request `id` has `timeoutMs` (0 for no limit).
    void arm(quint64 id, qint64 timeoutMs);
    // The request has ended in time.
    void disarm();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
