// A system library loaded on first use (dlopen) instead of at program start,
// so a program that never needs it never pays for loading it and everything
// it pulls in. A backend keeps the functions it calls as a table of pointers
// of each function's own type and resolves them once:
//
//   SharedLibrary lib;
//   decltype(&::fluid_synth_noteon) noteon = nullptr;
//   if (lib.Open({"libfluidsynth.so.3"}) && lib.Resolve(noteon, "fluid_synth_noteon")) ...
//
// A loaded library stays loaded for the rest of the run. Not thread-safe:
// the caller opens it once (std::call_once) before others use it.
#pragma once

#include <initializer_list>
#include <string>

namespace tcr {

class SharedLibrary {
public:
    SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Tries each name in turn (as the dynamic loader looks them up); true
    // when one loaded, or a library is loaded already.
    bool Open(std::initializer_list<const char*> names);
    bool IsOpen() const { return handle_ != nullptr; }
    // The address of a symbol, nullptr when the library lacks it (the name
    // is then kept in Error).
    void* Symbol(const char* name);
    // Why the last Open or Symbol failed.
    const std::string& Error() const { return error_; }

    // Sets pointer to the symbol of that name; false when there is none.
    template <class T> bool Resolve(T& pointer, const char* name)
    {
        pointer = reinterpret_cast<T>(Symbol(name));
        return pointer != nullptr;
    }

private:
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace tcr
