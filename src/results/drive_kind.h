#pragma once
// The kind of drive that holds the export folder, as the results window's
// "Share name" box shows it: "Local" for a fixed disk, "Removable" for a USB
// stick or card, the share (the mount's source) for a network file system.
// Read from the mount table and the block devices' "removable" flags.
#include <QString>
#include <optional>

namespace kvres {

struct Mount_Table_Paths {
  QString mountinfo = QStringLiteral("/proc/self/mountinfo");
  QString sys = QStringLiteral("/sys");
};

// Frm_results::Update_capture_folder_Remote without the picture box. No
// value for any other kind (CD-ROM, RAM disk, a file system in memory) and
// for a folder that cannot be found: the box then keeps what it showed.
std::optional<QString> Drive_Kind(const QString& folder, const Mount_Table_Paths& paths = {});

}  // namespace kvres
