#pragma once
// The reason of a caught failure as the operator reads it.
#include <QString>
#include <exception>

#include "core/vb.h"

namespace kvres {

inline QString Error_Reason(const std::exception& e) {
  if (const auto* v = dynamic_cast<const vb::Error*>(&e))
    return v->description.isEmpty() ? vb::Describe(v->number) : v->description;
  return QString::fromLocal8Bit(e.what());
}

}  // namespace kvres
