#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

#include <cstdlib>

// The X server's atom for `name` (a round trip), XCB_ATOM_NONE when the server gives none.
inline xcb_atom_t xcbAtom(xcb_connection_t *conn, const QByteArray &name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, uint16_t(name.size()), name.constData()), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}
