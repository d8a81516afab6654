// Made-up words for generated catalogues: syllables drawn from a fixed set,
// capitalised.
#pragma once

#include <random>
#include <string>

namespace tcr::bench {

inline std::string Word(std::mt19937& r, int syllables)
{
    static const char* const parts[] = {"ka", "lo", "mi", "ra", "den", "sto", "ne", "va", "ri", "tor",
                                        "ba", "el", "son", "ma", "qu", "in", "ar", "do", "ze", "lu"};
    std::string w;
    for (int i = 0; i < syllables; ++i)
        w += parts[r() % 20];
    w[0] = char(w[0] - 32);
    return w;
}

} // namespace tcr::bench
