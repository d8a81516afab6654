/*
 * Loads the first library of a list that dlopen accepts and looks up symbols in it, keeping the
 * reason of a failure as text.
 */
#include "platform/core/SharedLibrary.h"

#include <dlfcn.h>

namespace tcr {

bool SharedLibrary::Open(std::initializer_list<const char*> names)
{
    if (handle_)
        return true;
    error_.clear();
    for (const char* name : names) {
        if (!name || !*name)
            continue;
        // RTLD_NOW makes a library with unresolvable functions fail here, not at a later call.
        handle_ = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle_)
            return true;
        if (const char* why = ::dlerror())
            error_ = why;
    }
    return false;
}

void* SharedLibrary::Symbol(const char* name)
{
    if (!handle_)
        return nullptr;
    void* address = ::dlsym(handle_, name);
    if (!address)
        error_ = std::string("missing ") + name;
    return address;
}

} // namespace tcr
