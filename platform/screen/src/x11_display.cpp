// The X11 display: captures through XGetImage on the root window (what shows
// on the screen, frames included), the foreground window from the window
// manager's _NET_ACTIVE_WINDOW or else the input focus, raised to its
// top-level frame, and the keys through XQueryKeymap.
#include <fcntl.h>
#include <unistd.h>

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "screen/display.h"

// Last: the X11 headers define names (Status, None, ...) that others use.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace brev::screen {

namespace {

// Xlib's default handler ends the process on a protocol error. With this one a failed request
// shows only in the return value of its call, which the callers check.
int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

// One connection per call: the dumps are rare, and a display that went away
// in between is told as an error instead of ending the program.
class Connection {
 public:
  // A null name makes Xlib read $DISPLAY. The handler is swapped only after the open succeeded,
  // because a throwing constructor runs no destructor that would put the old one back.
  Connection() : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw ScreenError("The display cannot be reached.");
    previous_ = XSetErrorHandler(IgnoreXError);
  }
  ~Connection() {
    XSetErrorHandler(previous_);
    XCloseDisplay(display_);
  }
  // A copy would close the same display twice.
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ::Display* get() const { return display_; }
  Window Root() const { return DefaultRootWindow(display_); }

 private:
  ::Display* display_;
  // The error handler belongs to the whole process, so nested connections must end in reverse
  // order, as scopes do. CaptureWindow nests one through WindowRectangle: the inner one saves and
  // restores IgnoreXError, the outer one the program's handler.
  int (*previous_)(::Display*, XErrorEvent*) = nullptr;
};

// The child of the root that holds `window`: its top-level frame.
Window TopLevel(::Display* display, Window root, Window window) {
  // Climbs parent by parent: for a client inside a frame inside the root, the second round returns
  // the frame. The root itself comes back unchanged, and 0 means that the window vanished on the
  // way.
  while (window != 0 && window != root) {
    Window window_root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &window_root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == root) return window;
    window = parent;
  }
  return window;
}

Window ActiveWindow(::Display* display, Window root) {
  // True asks only for an existing atom. None then means that no client has ever named this
  // property, and the input focus decides.
  const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", True);
  if (active != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, active, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
      // Xlib hands out format 32 items as longs, even where a long has 64 bits, so the data is
      // read as a Window and not as a uint32_t.
      Window window = count == 1 && format == 32 ? *reinterpret_cast<Window*>(data) : 0;
      XFree(data);
      if (window != 0) return window;
    }
  }
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  // None and PointerRoot are special values, not windows whose parents could be queried.
  return focus == None || focus == PointerRoot ? root : focus;
}

// Counts the zero bits below a colour mask: 0xFF00 gives 8. An empty mask gives 0, and without the
// test for it the loop would not end.
int Shift(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

class X11Display : public Display {
 public:
  WindowId DesktopWindow() override { return Connection().Root(); }
  int ScreenWidth() override {
    Connection c;
    return DisplayWidth(c.get(), DefaultScreen(c.get()));
  }
  int ScreenHeight() override {
    Connection c;
    return DisplayHeight(c.get(), DefaultScreen(c.get()));
  }
  WindowId ForegroundWindow() override {
    Connection c;
    const Window window = TopLevel(c.get(), c.Root(), ActiveWindow(c.get(), c.Root()));
    return window != 0 ? window : c.Root();
  }
  WindowRect WindowRectangle(WindowId window) override {
    Connection c;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(c.get(), window, &attributes)) throw ScreenError("The window is gone.");
    int x = 0, y = 0;
    Window child = 0;
    // A window's origin lies inside its border, so its outer corner is at minus the border width.
    // With a border of 2, a width of 100 and the origin at x 52, left is 50 and right is 154, one
    // past the last pixel.
    XTranslateCoordinates(c.get(), window, c.Root(), -attributes.border_width, -attributes.border_width, &x, &y,
                          &child);
    return {x, y, x + attributes.width + 2 * attributes.border_width,
            y + attributes.height + 2 * attributes.border_width};
  }
  Bitmap CaptureWindow(WindowId window, int left, int top, int width, int height) override {
    Connection c;
    ::Display* display = c.get();
    int x = left, y = top;
    // For the root, the caller's coordinates are screen coordinates already.
    if (window != c.Root()) {
      const WindowRect rect = WindowRectangle(window);
      x += rect.left;
      y += rect.top;
    }
    // What lies off the screen cannot be read: the picture keeps the part on it.
    const int screen_width = DisplayWidth(display, DefaultScreen(display));
    const int screen_height = DisplayHeight(display, DefaultScreen(display));
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The far edges come from the unclipped x and y, so clipping shrinks the picture instead of
    // shifting it: x -10 with width 100 reads columns 0 to 89. An empty or negative size ends in
    // the error below.
    const int x1 = std::min(x + width, screen_width), y1 = std::min(y + height, screen_height);
    if (x1 <= x0 || y1 <= y0) throw ScreenError("The window is not on the screen.");
    XImage* image = XGetImage(display, c.Root(), x0, y0, static_cast<unsigned>(x1 - x0),
                              static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
    if (!image) throw ScreenError("The screen could not be read.");
    Bitmap bitmap;
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    if (image->depth == 8 && visual->c_class == PseudoColor) {
      std::vector<XColor> colours(256);
      // XQueryColors fills in the colour of the pixel value each entry names, so the values 0 to
      // 255 must be set first.
      for (size_t i = 0; i < colours.size(); ++i) colours[i].pixel = i;
      XQueryColors(display, DefaultColormap(display, DefaultScreen(display)), colours.data(), 256);
      for (const XColor& colour : colours) bitmap.palette.push_back(qRgb(colour.red >> 8, colour.green >> 8, colour.blue >> 8));
      bitmap.pixels = QImage(image->width, image->height, QImage::Format_Indexed8);
      // The table has to be in place before the pixels, since setPixel rejects an index outside
      // it.
      bitmap.pixels.setColorTable(QList<QRgb>(bitmap.palette.begin(), bitmap.palette.end()));
      for (int row = 0; row < image->height; ++row)
        for (int column = 0; column < image->width; ++column)
          bitmap.pixels.setPixel(column, row, static_cast<uint>(XGetPixel(image, column, row) & 0xFF));
    } else {
      bitmap.pixels = QImage(image->width, image->height, QImage::Format_RGB32);
      const int red = Shift(image->red_mask), green = Shift(image->green_mask), blue = Shift(image->blue_mask);
      // Stretches a channel of any width to 0..255. With mask 0xF800 and shift 11 the maximum is
      // 31, so a field of 31 gives 255 and one of 16 gives 131.
      const auto scale = [](unsigned long value, unsigned long mask, int shift) {
        const unsigned long max = mask >> shift;
        return max == 0 ? 0 : static_cast<int>(((value & mask) >> shift) * 255 / max);
      };
      for (int row = 0; row < image->height; ++row) {
        auto* line = reinterpret_cast<QRgb*>(bitmap.pixels.scanLine(row));
        for (int column = 0; column < image->width; ++column) {
          const unsigned long pixel = XGetPixel(image, column, row);
          line[column] = qRgb(scale(pixel, image->red_mask, red), scale(pixel, image->green_mask, green),
                              scale(pixel, image->blue_mask, blue));
        }
      }
    }
    XDestroyImage(image);
    return bitmap;
  }
  bool KeyDown(Key key) override {
    Connection c;
    char keys[32] = {};
    XQueryKeymap(c.get(), keys);
    // The server reports keycodes, which depend on the keyboard mapping, so the symbol is
    // translated each time. Code 0 means that no key carries it.
    const KeyCode code = XKeysymToKeycode(c.get(), key == Key::Escape ? XK_Escape : XK_F12);
    // One bit per keycode, eight to a byte: code 9 is bit 1 of keys[1].
    return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
  }
};

// Built on first use. Creating an X11Display opens no connection, so an unreachable display is
// reported by the first query, not here.
std::unique_ptr<Display>& Current() {
  static std::unique_ptr<Display> display = std::make_unique<X11Display>();
  return display;
}

}  // namespace

Display& CurrentDisplay() { return *Current(); }

// Destroys the display set before, so references obtained earlier from CurrentDisplay must not be
// used afterwards.
void SetDisplay(std::unique_ptr<Display> display) {
  Current() = display ? std::move(display) : std::make_unique<X11Display>();
}

void SaveBitmapFile(const QImage& picture, const std::string& posix_path) {
  const int fd = open(posix_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw ScreenError("The picture file " + posix_path + " cannot be created: " + std::strerror(errno));
  QFile file;
  // Once opened, the QFile owns the descriptor and closes it on every way out, a throw included.
  // If opening fails, it is still ours to close.
  if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    close(fd);
    throw ScreenError("The picture file " + posix_path + " cannot be written.");
  }
  if (!picture.save(&file, "BMP")) throw ScreenError("The picture could not be saved as " + posix_path + ".");
}

}  // namespace brev::screen
