// icongen: writes the program's icon into packaging/icons (or the folder given): the scalable
// SVG and one PNG per size of the icon theme's folders. Usage: icongen [folder]
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "IconPicture.h"
#include "IconRaster.h"
#include "IconSizes.h"
#include "IconSvg.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    using namespace topple::icongen;
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path(TOPPLE_PACKAGING_DIR) / "icons";
    const IconPicture picture = IconPicture::topple();
    std::error_code ec;
    fs::create_directories(folder / "scalable", ec);
    std::ofstream svg(folder / "scalable" / (std::string(iconName) + ".svg"),
                      std::ios::binary | std::ios::trunc);
    svg << IconSvg::write(picture);
    if (!svg) {
        std::fprintf(stderr, "icongen: cannot write %s\n", (folder / "scalable").c_str());
        return 1;
    }
    for (const int size : iconSizes) {
        const fs::path dir = folder / (std::to_string(size) + "x" + std::to_string(size));
        fs::create_directories(dir, ec);
        if (!IconRaster::render(picture, size).writePng(dir / (std::string(iconName) + ".png"))) return 1;
    }
    std::printf("icongen: wrote %s\n", folder.c_str());
    return 0;
}
