/*
 * Unmounts one volume and reports success: root calls umount2 itself, other users ask the udisks2
 * service over the system bus, naming the volume by device rather than by mount point.
 */
#include <sys/mount.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantMap>

#include "cartridge_tester/linux_volumes.h"

namespace krt {

bool SystemUnmount(const std::string& device, const std::string& mountPoint) {
  if (::geteuid() == 0) return ::umount2(mountPoint.c_str(), 0) == 0;
  // udisks2 names a block device after its node: /dev/sdb4 -> .../block_devices/sdb4.
  const size_t slash = device.rfind('/');
  const QString node =
      QString::fromStdString(device.substr(slash == std::string::npos ? 0 : slash + 1));
  QDBusMessage call = QDBusMessage::createMethodCall(
      "org.freedesktop.UDisks2", "/org/freedesktop/UDisks2/block_devices/" + node,
      "org.freedesktop.UDisks2.Filesystem", "Unmount");
  call << QVariantMap();
  // Blocks the caller for up to 30 seconds; an error reply or a timeout gives false.
  const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, 30000);
  return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace krt
