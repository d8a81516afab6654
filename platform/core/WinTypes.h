// The handful of fixed-width types that the device, timer and message
// interfaces pass around. Handles are opaque values of pointer width; 0 is
// "no handle".
#pragma once

#include <cstdint>

namespace tcr {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using BOOL = std::int32_t;
using UINT_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using MMRESULT = std::uint32_t;

using HWND = std::uintptr_t;     // message window
using HMIDIOUT = std::uintptr_t; // open MIDI output device
using HMIDIIN = std::uintptr_t;  // open MIDI input device

} // namespace tcr
