// windowshade [--ppm FILE]
//
// Reads the largest viewable top-level window of the X display named by
// DISPLAY from the server (as shown, after the program's whole frame) and
// prints "<width> <height> <share>", share being the part of its pixels
// that are not black (0 to 1). --ppm also writes the window as a binary
// PPM picture. Exit code 0 when a window was read, 1 when the display has
// none, 2 when the display cannot be opened or the arguments are wrong.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Found {
    Window window = 0;
    int width = 0;
    int height = 0;
};

Found LargestViewableWindow(Display* display) {
    Found best;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return best;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable ||
            a.c_class != InputOutput)
            continue;
        if (static_cast<long>(a.width) * a.height > static_cast<long>(best.width) * best.height)
            best = Found{children[i], a.width, a.height};
    }
    if (children != nullptr)
        XFree(children);
    return best;
}

// The channel of a pixel under mask, scaled to 0..255.
unsigned Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const unsigned long top = mask >> shift;
    return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / top);
}

}  // namespace

int main(int argc, char** argv) {
    const char* ppm = nullptr;
    if (argc == 3 && std::strcmp(argv[1], "--ppm") == 0) {
        ppm = argv[2];
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: windowshade [--ppm FILE]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "windowshade: cannot open the display\n");
        return 2;
    }
    const Found found = LargestViewableWindow(display);
    XImage* image = found.window != 0
                        ? XGetImage(display, found.window, 0, 0, static_cast<unsigned>(found.width),
                                    static_cast<unsigned>(found.height), AllPlanes, ZPixmap)
                        : nullptr;
    if (image == nullptr) {
        std::printf("0 0 0\n");
        XCloseDisplay(display);
        return 1;
    }
    std::vector<unsigned char> rgb(static_cast<size_t>(found.width) * found.height * 3);
    long lit = 0;
    for (int y = 0; y < found.height; ++y) {
        for (int x = 0; x < found.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            unsigned char* out = &rgb[(static_cast<size_t>(y) * found.width + x) * 3];
            out[0] = static_cast<unsigned char>(Channel(pixel, image->red_mask));
            out[1] = static_cast<unsigned char>(Channel(pixel, image->green_mask));
            out[2] = static_cast<unsigned char>(Channel(pixel, image->blue_mask));
            if ((out[0] | out[1] | out[2]) != 0)
                ++lit;
        }
    }
    std::printf("%d %d %.4f\n", found.width, found.height,
                static_cast<double>(lit) / (static_cast<double>(found.width) * found.height));
    int result = 0;
    if (ppm != nullptr) {
        FILE* file = std::fopen(ppm, "wb");
        if (file == nullptr || std::fprintf(file, "P6\n%d %d\n255\n", found.width, found.height) < 0 ||
            std::fwrite(rgb.data(), 1, rgb.size(), file) != rgb.size()) {
            std::fprintf(stderr, "windowshade: cannot write %s\n", ppm);
            result = 2;
        }
        if (file != nullptr)
            std::fclose(file);
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    return result;
}
