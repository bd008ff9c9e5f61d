// Which display the program shows its window on. Sections: the displays; Qt's platform plugins;
// the choice.
#include "Display.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QStringList>

#include <cstring>
#include <optional>
#include <string>

#include "SysUtils.h"

namespace {

// Why a platform cannot show the window; none where it can.
using Missing = std::optional<std::string>;

// ---- The displays -------------------------------------------------------------------------------

Missing XServerMissing() {
  if (qEnvironmentVariableIsEmpty("DISPLAY"))
    return "DISPLAY is not set";
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool connected = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  if (!connected)
    return "DISPLAY names no X server that can be reached";
  return std::nullopt;
}

// The socket that Wayland's client library connects to: WAYLAND_DISPLAY, "wayland-0" where it is
// not set, a path of its own or a name in XDG_RUNTIME_DIR. A socket file that no compositor listens
// on any more (one that went away) refuses the connection.
Missing WaylandCompositorMissing() {
  std::string path = qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
                         ? qgetenv("WAYLAND_DISPLAY").toStdString()
                         : "wayland-0";
  if (path.empty() || path.front() != '/') {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
      return "XDG_RUNTIME_DIR is not set, where the Wayland socket would be";
    path = runtime.toStdString() + "/" + path;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  bool accepted = false;
  if (path.size() < sizeof address.sun_path) {
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket >= 0) {
      accepted =
          ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
      ::close(socket);
    }
  }
  if (!accepted)
    return "no Wayland compositor accepts a connection at " + path;
  return std::nullopt;
}

// ---- Qt's platform plugins ----------------------------------------------------------------------

// Whether one of the platform plugins that Qt would look at provides `name`: those in the folder
// "platforms" of each of Qt's library paths and those in QT_QPA_PLATFORM_PLUGIN_PATH. Their
// metadata is read without loading them.
bool PlatformPluginInstalled(const QString& name) {
  QStringList folders;
  for (const QString& path : QCoreApplication::libraryPaths())
    folders << path + QStringLiteral("/platforms");
  if (const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty())
    folders << own;
  for (const QString& folder : folders) {
    const QDir dir(folder);
    for (const QString& file : dir.entryList(QDir::Files)) {
      const QJsonObject metadata = QPluginLoader(dir.filePath(file)).metaData();
      if (!metadata.value(QStringLiteral("IID"))
               .toString()
               .startsWith(QStringLiteral("org.qt-project.Qt.QPA.QPlatformIntegrationFactory")))
        continue;
      const QJsonArray keys = metadata.value(QStringLiteral("MetaData"))
                                  .toObject()
                                  .value(QStringLiteral("Keys"))
                                  .toArray();
      for (const QJsonValue key : keys)
        if (key.toString().compare(name, Qt::CaseInsensitive) == 0)
          return true;
    }
  }
  return false;
}

// ---- The choice ---------------------------------------------------------------------------------

// Why the platform `name` (as Qt spells it in QT_QPA_PLATFORM) cannot show the window.
Missing PlatformMissing(const QString& name) {
  if (name == QStringLiteral("xcb")) {
    if (Missing why = XServerMissing())
      return why;
    if (!PlatformPluginInstalled(name))
      return "Qt's X11 platform plugin (package qt6-qpa-plugins) is not installed";
    return std::nullopt;
  }
  if (name.startsWith(QStringLiteral("wayland"))) {
    if (Missing why = WaylandCompositorMissing())
      return why;
    if (!PlatformPluginInstalled(name))
      return "Qt's Wayland platform plugin (package qt6-wayland) is not installed";
    return std::nullopt;
  }
  if (!PlatformPluginInstalled(name))
    return "QT_QPA_PLATFORM names \"" + name.toStdString() +
           "\", which no installed Qt platform plugin provides";
  // The platforms of a screen without a desktop (eglfs, linuxfb and the like) end the program
  // inside Qt where their device is missing, as on every desktop; these need no device.
  if (!QStringList{QStringLiteral("offscreen"), QStringLiteral("minimal"), QStringLiteral("vnc")}
           .contains(name))
    return "QT_QPA_PLATFORM names \"" + name.toStdString() +
           "\", which Lumtex does not run on (it runs on xcb, wayland, offscreen, minimal and vnc)";
  return std::nullopt;
}

}  // namespace

// X comes first, through XWayland on a Wayland desktop: there the window opens at its designed
// place and outer size with the desktop's own frame, its dialogs where they belong, and the
// session manager can end it. Native Wayland is for a desktop without an X server.
QString ChooseDisplay() {
  QStringList reasons;
  const QString chosen = qEnvironmentVariable("QT_QPA_PLATFORM");
  if (!chosen.isEmpty()) {
    // Qt tries the platforms of the list in turn; a platform's options follow its name after ':'.
    for (const QString& entry : chosen.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const Missing why = PlatformMissing(entry.section(QLatin1Char(':'), 0, 0).toLower());
      if (!why)
        return {};
      reasons << QString::fromStdString(*why);
    }
  } else {
    for (const QString& platform : {QStringLiteral("xcb"), QStringLiteral("wayland")}) {
      if (platform == QStringLiteral("wayland") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        reasons << QStringLiteral("WAYLAND_DISPLAY is not set");
        break;
      }
      const Missing why = PlatformMissing(platform);
      if (!why)
        return platform;
      reasons << QString::fromStdString(*why);
    }
  }
  throw Exception("No display found: " + reasons.join(QStringLiteral("; ")).toStdString());
}

bool OnNativeWayland() {
  return QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}
