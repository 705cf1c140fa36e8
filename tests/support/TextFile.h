#pragma once
// Reading a file a test left or a program under test wrote.
#include <fstream>
#include <sstream>
#include <string>

namespace knit_test {

/// The whole file as bytes; "" when it cannot be read.
inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace knit_test
