#pragma once
// The notification area as the tray component sees it: icon records are added,
// modified and deleted, and the shell reports mouse messages for an icon to the
// window named in its record. A modification that carries NIF_INFO shows a
// balloon at the icon; a click on it is reported as NIN_BALLOONUSERCLICK.

#include <string>
#include <string_view>

#include <QIcon>

namespace velko {

class TNotifyWindow;

// Which members of a record an add or a modification carries.
enum NotifyIconFlags : unsigned {
    NIF_MESSAGE = 1,
    NIF_ICON = 2,
    NIF_TIP = 4,
    NIF_INFO = 0x10,  // a balloon notification: InfoTitle and Info
};

// The mouse messages the shell reports for an icon.
enum TrayMouseMessage : unsigned {
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    NIN_BALLOONUSERCLICK = 0x0405,  // the user clicked the icon's balloon
};

// The tip field holds 63 bytes of text and a terminating zero.
constexpr std::size_t kTipFieldBytes = 63;

// A tip cut to the field at a character boundary: never inside a UTF-8 character.
std::string TipFieldText(std::string_view tip);

struct NotifyIconData {
    TNotifyWindow* Window = nullptr;  // receives the icon's mouse messages
    int ID = 0;
    unsigned Flags = 0;
    QIcon Icon;
    std::string Tip;  // at most kTipFieldBytes
    std::string InfoTitle;
    std::string Info;
};

class NotifyShell {
public:
    virtual ~NotifyShell() = default;
    // Each answers false when the shell refuses the request.
    virtual bool Add(const NotifyIconData& data) = 0;
    virtual bool Modify(const NotifyIconData& data) = 0;
    virtual bool Delete(const NotifyIconData& data) = 0;
};

}  // namespace velko
