// Build tool of the web site: the page's icons (tab, home screen, install prompt) drawn by the
// game's own icon code. Run under Node at build time: knitshop_icons OUTPUT_DIR.
#include <cstdio>
#include <string>

#include "app/desktop/WindowIcon.h"
#include "engine/ImageWrite.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: knitshop_icons OUTPUT_DIR\n");
        return 2;
    }
    for (int size : {32, 192, 512}) {
        const Texture icon = MakeWindowIcon(size);
        const std::string path = std::string(argv[1]) + "/icon-" + std::to_string(size) + ".png";
        std::string error;
        if (!WritePng(path, icon.width, icon.height, icon.pixels, &error)) {
            std::fprintf(stderr, "knitshop_icons: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
