// The helper's allocator is mimalloc, linked in place of malloc. mimalloc replaces operator new
// too, but its throwing forms end the process when memory runs out, never asking the new-handler,
// while the helper's handler is what turns an allocation refused under its limit into the answer
// "out of memory" (see serveDetails). These forms take mimalloc's memory as the standard ones do:
// on a refusal they ask the handler until it throws, and throw std::bad_alloc when there is none.
// The matching deletes stay mimalloc's.
#include <mimalloc.h>

#include <cstddef>
#include <new>

namespace
{
void* allocate(std::size_t size, std::size_t alignment)
{
    for (;;) {
        if (void* memory = alignment > 0 ? mi_malloc_aligned(size, alignment) : mi_malloc(size))
            return memory;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}
} // namespace

void* operator new(std::size_t size)
{
    return allocate(size, 0);
}

void* operator new[](std::size_t size)
{
    return allocate(size, 0);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocate(size, std::size_t(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocate(size, std::size_t(alignment));
}
