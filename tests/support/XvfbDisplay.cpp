/*
 * Runs an Xvfb server for one test and looks at its screen over XCB. The constructor starts Xvfb,
 * reads the display number it prints and connects to it. Each query then goes through that
 * connection and the root window. shownWindows finds top-level windows by title, grab reads their
 * pixels, and requestClose sends them a close request. The destructor disconnects before stopping
 * the server.
 */
#include "support/XvfbDisplay.h"

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

// xcb allocates its replies with malloc, so Reply frees them with free.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

constexpr int StartTimeoutMs = 30000;

} // namespace

XvfbDisplay::XvfbDisplay()
{
    // -displayfd makes the server pick a free display and print its number once it accepts clients.
    m_server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    QByteArray number;
    // Output can arrive in pieces, so reading goes on until the line ends or a 30-second wait
    // brings nothing.
    while (!number.endsWith('\n') && m_server.waitForReadyRead(StartTimeoutMs))
        number += m_server.readAllStandardOutput();
    // With no number, m_name stays empty and m_connection null, so started() reports false.
    if (number.trimmed().isEmpty())
        return;
    m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    // xcb_connect returns a connection object even when it fails, and that object must still be
    // disconnected.
    xcb_connection_t* connection = xcb_connect(m_name.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    // Xvfb was given a single screen, so the first root is the only one.
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

XvfbDisplay::~XvfbDisplay()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    m_server.terminate();
    if (!m_server.waitForFinished(5000))
        m_server.kill();
    m_server.waitForFinished();
}

quint32 XvfbDisplay::atom(const char* name) const
{
    // only_if_exists is 0, so the atom is created if it is missing; a failed request gives
    // XCB_ATOM_NONE.
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

QString XvfbDisplay::textProperty(quint32 window, quint32 property, quint32 type) const
{
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1024), nullptr));
    // A missing property or one of another type gives a null QString, which title tells apart from
    // an empty title.
    if (!reply || reply->type != type)
        return QString();
    const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    // STRING properties are Latin-1; any other type requested here is decoded as UTF-8.
    return type == XCB_ATOM_STRING ? QString::fromLatin1(text, length) : QString::fromUtf8(text, length);
}

QString XvfbDisplay::title(quint32 window) const
{
    const QString name = textProperty(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
    // _NET_WM_NAME in UTF-8 is preferred, and WM_NAME is read only when the first is absent.
    return name.isNull() ? textProperty(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) : name;
}

QList<XvfbDisplay::Window> XvfbDisplay::shownWindows(const QString& wanted) const
{
    QList<Window> shown;
    if (!m_connection)
        return shown;
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree)
        return shown;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // With no window manager, top-level windows are direct children of the root. A tree query
    // lists them in stacking order, bottom first.
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
        // Only mapped windows whose title matches exactly are kept.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || title(children[i]) != wanted)
            continue;
        const Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, children[i]), nullptr));
        if (geometry)
            shown << Window{children[i], wanted, QRect(geometry->x, geometry->y, geometry->width, geometry->height)};
    }
    return shown;
}

QImage XvfbDisplay::grab(const Window& window) const
{
    // Clipped to the 1280x1024 screen the constructor asked for: a window 200 wide at x = 1200 is
    // grabbed 80 wide.
    const QRect area = window.geometry.intersected(QRect(0, 0, 1280, 1024));
    const Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, static_cast<int16_t>(area.x()),
                      static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                      static_cast<uint16_t>(area.height()), ~0u),
        nullptr));
    // A 24-bit screen keeps each pixel in 32 bits, as QImage::Format_RGB32 does.
    if (!image || xcb_get_image_data_length(image.get()) != area.width() * area.height() * 4)
        return QImage();
    // copy() is needed because the QImage only wraps the reply's buffer, which is freed when the
    // reply goes out of scope.
    return QImage(xcb_get_image_data(image.get()), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32)
        .copy();
}

void XvfbDisplay::requestClose(const Window& window) const
{
    // This is the ICCCM WM_DELETE_WINDOW message that a window manager sends when a close box is
    // clicked; an empty event mask delivers it to the client that made the window.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window.id;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_connection, 0, window.id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(m_connection);
}
