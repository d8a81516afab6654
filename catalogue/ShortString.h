// TShortString<N>: a text of at most N bytes kept inside the object, as the
// catalogue's fixed-capacity fields are. A longer value is cut to its first
// N bytes when it is assigned. Converts to std::string_view and std::string.
#pragma once

#include <compare>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace tcr {

// The text is kept as a one-byte length beside a fixed array, so an object uses no heap and copies
// member by member. Bytes past len_ may be left from an earlier, longer value and no closing zero
// is written: data() is only meaningful together with size().
template <std::size_t N>
class TShortString {
    // 255 is the largest length that the one-byte len_ can count.
    static_assert(N > 0 && N < 256, "a short text holds 1 to 255 bytes");

public:
    static constexpr std::size_t Capacity = N;

    TShortString() = default;
    TShortString(std::string_view s) { Assign(s); }
    // A null pointer gives an empty text.
    TShortString(const char* s) { Assign(s ? std::string_view(s) : std::string_view()); }
    TShortString(const std::string& s) { Assign(s); }
    TShortString& operator=(std::string_view s)
    {
        Assign(s);
        return *this;
    }
    TShortString& operator=(const char* s) { return *this = (s ? std::string_view(s) : std::string_view()); }
    TShortString& operator=(const std::string& s) { return *this = std::string_view(s); }

    void Assign(std::string_view s)
    {
        // The size is limited before it is narrowed to a byte: with N = 40 a text of 300 bytes
        // gives 40, while narrowing 300 first would give 44. The cut counts bytes, so it can fall
        // inside a multi-byte character.
        len_ = static_cast<unsigned char>(s.size() < N ? s.size() : N);
        // s may be a view into this same object, so the ranges can overlap and memmove is needed.
        // An empty view may have a null pointer, which must not reach it.
        if (len_)
            std::memmove(data_, s.data(), len_);
    }

    std::string_view view() const { return std::string_view(data_, len_); }
    std::string str() const { return std::string(data_, len_); }
    operator std::string_view() const { return view(); }
    operator std::string() const { return str(); }
    std::size_t size() const { return len_; }
    std::size_t length() const { return len_; }
    bool empty() const { return len_ == 0; }
    const char* data() const { return data_; }
    char operator[](std::size_t i) const { return data_[i]; }

    // Comparisons go through the views, so leftover bytes beyond the length never make equal texts
    // differ.
    friend bool operator==(const TShortString& a, const TShortString& b) { return a.view() == b.view(); }
    friend bool operator==(const TShortString& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const TShortString& a, const char* b) { return a.view() == std::string_view(b); }
    friend bool operator==(const TShortString& a, const std::string& b) { return a.view() == b; }
    friend auto operator<=>(const TShortString& a, const TShortString& b) { return a.view() <=> b.view(); }
    friend std::string operator+(const TShortString& a, std::string_view b) { return a.str().append(b); }
    friend std::string operator+(const TShortString& a, const char* b) { return a.str().append(b); }
    friend std::string operator+(const TShortString& a, const std::string& b) { return a.str().append(b); }
    friend std::string operator+(std::string_view a, const TShortString& b) { return std::string(a).append(b.view()); }
    friend std::string operator+(const char* a, const TShortString& b) { return std::string(a).append(b.view()); }
    friend std::string operator+(const std::string& a, const TShortString& b) { return std::string(a).append(b.view()); }
    friend std::string& operator+=(std::string& a, const TShortString& b) { return a.append(b.view()); }

private:
    unsigned char len_ = 0;
    char data_[N]{};
};

} // namespace tcr
