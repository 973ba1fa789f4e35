// telvix-bsvgen: turns the text form of the title screen into the image file
// the program loads.   telvix-bsvgen data/telvix21.txt data/TELVIX21.BSV
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "app/flow/titleimage.h"
#include "textform.h"

// Reads the whole text form into memory, has bsvgen::parse turn it into a screen and
// app::title::build turn that into the image bytes, then writes them out. The exit status is 2 for
// wrong usage and 1 for any reported failure.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: telvix-bsvgen TEXT-FORM IMAGE-FILE\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string image;
    try {
        image = app::title::build(bsvgen::parse(text));
    } catch (const bsvgen::FormError& e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    // Written beside the target and renamed afterwards, so a failed write leaves an existing image
    // as it was.
    const std::string tmp = std::string(argv[2]) + ".new";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(image.data(), static_cast<std::streamsize>(image.size()));
        // Without the flush an error in writing the last buffered bytes would show up after the
        // test below.
        out.flush();
        if (!out) {
            std::cerr << tmp << ": cannot be written\n";
            std::remove(tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[2]) != 0) {
        std::cerr << argv[2] << ": cannot be replaced\n";
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
