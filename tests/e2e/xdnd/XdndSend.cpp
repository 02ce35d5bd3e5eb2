// Drops a file on an X window as a file manager does, through the X drag-and-drop protocol (XDND version 5): the
// window tests use it to give the client a real drop. Usage: kt_xdnd_send WINDOW FILE (DISPLAY from the
// environment). Exit 0 when the window took the drop and said it was done with it.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <time.h>

namespace {

std::string file_uri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    // Unsigned bytes keep std::isalnum defined above 127 and both hex indexes within 0 to 15. A
    // two-byte UTF-8 letter such as C3 A9 comes out as %C3%A9.
    for (unsigned char ch : path) {
        if (std::isalnum(ch) || ch == '/' || ch == '-' || ch == '_' || ch == '.' || ch == '~')
            out += static_cast<char>(ch);
        else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out + "\r\n";
}

struct Atoms {
    Atom aware, enter, position, status, drop, finished, selection, action_copy, uri_list;
    explicit Atoms(Display* d)
        : aware(XInternAtom(d, "XdndAware", False)), enter(XInternAtom(d, "XdndEnter", False)),
          position(XInternAtom(d, "XdndPosition", False)), status(XInternAtom(d, "XdndStatus", False)),
          drop(XInternAtom(d, "XdndDrop", False)), finished(XInternAtom(d, "XdndFinished", False)),
          selection(XInternAtom(d, "XdndSelection", False)), action_copy(XInternAtom(d, "XdndActionCopy", False)),
          uri_list(XInternAtom(d, "text/uri-list", False)) {}
};

// With format 32 Xlib takes the five values as longs, even where a long has 64 bits. An empty
// event mask delivers the event to the client that created the target window.
void send(Display* d, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, target, False, NoEventMask, &e);
    XFlush(d);
}

int fail(const char* why) {
    std::fprintf(stderr, "kt_xdnd_send: %s\n", why);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return fail("usage: kt_xdnd_send WINDOW FILE");
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return fail("no display");
    const Window target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    const std::string data = file_uri(argv[2]);
    const Atoms a(d);

    // The window must say it takes drops, with the version it speaks.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* prop = nullptr;
    // A missing property still returns Success, with a count of 0, so both checks are needed
    // before prop is read.
    if (XGetWindowProperty(d, target, a.aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &prop) !=
            Success ||
        count == 0)
        return fail("the window does not take drops (no XdndAware)");
    // The lower of the two versions is spoken: a window that says 4 gets 4, one that says 6 gets
    // 5.
    const long version = std::min<long>(5, static_cast<long>(*reinterpret_cast<Atom*>(prop)));
    XFree(prop);

    // This window is never mapped. It gives the drag an id to own the selection with and to
    // receive the target's answers.
    const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    // Ownership has to be in place before the drop, because the target fetches the data from the
    // selection's owner.
    XSetSelectionOwner(d, a.selection, source, CurrentTime);
    int x = 0, y = 0;
    Window child;
    XWindowAttributes attrs;
    XGetWindowAttributes(d, target, &attrs);
    // XDND positions are in root coordinates, so the middle of the target is translated from its
    // own.
    XTranslateCoordinates(d, target, DefaultRootWindow(d), attrs.width / 2, attrs.height / 2, &x, &y, &child);

    // The version sits in the top byte: 5 becomes 0x05000000. The low bit stays clear, which says
    // that the types offered, here just one, are in this message itself.
    send(d, target, a.enter, static_cast<long>(source), version << 24, static_cast<long>(a.uri_list), 0, 0);
    // The point is packed as x in the high 16 bits and y in the low: 400,300 becomes 0x0190012C.
    send(d, target, a.position, static_cast<long>(source), 0, (static_cast<long>(x) << 16) | y, CurrentTime,
         static_cast<long>(a.action_copy));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool dropped = false;
    while (std::chrono::steady_clock::now() < deadline) {
        // XNextEvent blocks on an empty queue, which would let a silent window outlast the
        // deadline. Hence the 5 ms naps.
        if (!XPending(d)) {
            struct timespec pause {
                0, 5 * 1000 * 1000
            };
            nanosleep(&pause, nullptr);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        // Once the drop is sent, further status messages are ignored, so it goes out a single
        // time.
        if (e.type == ClientMessage && e.xclient.message_type == a.status && !dropped) {
            if (!(e.xclient.data.l[1] & 1))
                return fail("the window refused the drop");
            send(d, target, a.drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
            dropped = true;
        } else if (e.type == SelectionRequest) {
            // The window asks for the dragged data: the file's address.
            const XSelectionRequestEvent& r = e.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = r.requestor;
            reply.xselection.selection = r.selection;
            reply.xselection.target = r.target;
            reply.xselection.time = r.time;
            // None tells the requestor that the conversion was refused; it stays so for targets
            // other than text/uri-list.
            reply.xselection.property = None;
            if (r.target == a.uri_list) {
                // Older requestors may leave the property out; the ICCCM convention is then to use
                // the target's name.
                const Atom into = r.property != None ? r.property : r.target;
                // The data must be in the property before the notify below, since that event is
                // the requestor's cue to read it.
                XChangeProperty(d, r.requestor, into, a.uri_list, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
                reply.xselection.property = into;
            }
            XSendEvent(d, r.requestor, False, NoEventMask, &reply);
            XFlush(d);
        } else if (e.type == ClientMessage && e.xclient.message_type == a.finished) {
            XCloseDisplay(d);
            return 0;
        }
    }
    return fail(dropped ? "the window never finished the drop" : "the window never answered the drag");
}
