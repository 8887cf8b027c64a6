#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qelini::testing {

// Every byte of the file at `path`; empty when it cannot be read.
inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes `text` as the whole file at `path`.
inline void put(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace qelini::testing
