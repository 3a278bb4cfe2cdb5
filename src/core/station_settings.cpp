#include "core/station_settings.h"

namespace kv {

Station_Settings& Station() {
  static Station_Settings settings;
  return settings;
}

}  // namespace kv
