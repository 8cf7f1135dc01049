/*
 * Shows reminders through libnotify, after a single check that the desktop can take them. The
 * check goes from session bus to library start to a running server, and logs the outcome. Its
 * answer holds for the rest of the run, so a server started later is not noticed.
 */
#include "platform/services/DesktopNotify.h"

#include <libnotify/notify.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace hop::notifications {
namespace {

// A session bus to talk to: without one, libnotify would try to start a bus of its own.
bool HasSessionBus() {
  // An address that is set but empty counts as absent, and the runtime folder's bus socket is
  // tried instead.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
    return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  return runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

bool Ready() {
  static const bool ready = [] {
    if (!HasSessionBus()) {
      Log("<NOTIFY> no desktop notification service (no session bus): reminders go to the log");
      return false;
    }
    if (!notify_init(Application::productName())) {
      Log("<NOTIFY> the desktop notification service did not start: reminders go to the log");
      return false;
    }
    char *name = nullptr, *vendor = nullptr, *version = nullptr, *spec = nullptr;
    // notify_init can succeed with no server running, so the server itself is asked. The strings
    // it returns belong to the caller, hence the g_free calls.
    if (!notify_get_server_info(&name, &vendor, &version, &spec)) {
      Log("<NOTIFY> no desktop notification server: reminders go to the log");
      return false;
    }
    Log("<NOTIFY> reminders go to the desktop ({} {})", name ? name : "?", version ? version : "");
    g_free(name);
    g_free(vendor);
    g_free(version);
    g_free(spec);
    return true;
  }();
  return ready;
}

}  // namespace

bool ShowOnDesktop(const std::string& title, const std::string& text, const std::string& icon) {
  if (!Ready()) return false;
  (void)icon;  // the packaged icons are not installed under these names: the desktop's own
  NotifyNotification* n = notify_notification_new(title.c_str(), text.c_str(), "dialog-information");
  // GLib requires the error pointer to be null before the call.
  GError* error = nullptr;
  const bool shown = notify_notification_show(n, &error);
  if (error) {
    LogWarning("<NOTIFY> the desktop refused the notification: {}", error->message);
    g_error_free(error);
  }
  // Releases our reference to the object; this does not close the notification on screen.
  g_object_unref(G_OBJECT(n));
  return shown;
}

}  // namespace hop::notifications
