#pragma once
// The level content text files, embedded into the program at build time (see Content.cmake).
#include <vector>

struct ContentSource {
    const char* name;  ///< file name below src/content/data/, for error messages
    const char* text;  ///< the whole file
};

/// Every embedded content file, sorted by name.
const std::vector<ContentSource>& EmbeddedContent();
