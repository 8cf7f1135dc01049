#pragma once
// The desktop's notification service (libnotify over D-Bus). Internal to the local services.
#include <string>

namespace hop::notifications {

// Shows a notification on the desktop; false, with no effect, when there is no notification
// service (no session bus, no server) or it refused. The first call says which in the log.
bool ShowOnDesktop(const std::string& title, const std::string& text, const std::string& icon);

}  // namespace hop::notifications
