// AUD keyed by its audit number, as a back end may key it, so that tests can
// walk the records in number order and see numbers already taken refused.
#pragma once

#include "layouts/schema.h"
#include "recordio/recordio_config.h"

namespace brev::core::testkit {

inline void InstallKeyedAuditLayout() {
  static constexpr layouts::KeySegment kNumber[] = {{20, 6}};
  static constexpr layouts::KeyLayout kKeys[] = {{0, true, kNumber}};
  static layouts::FileLayout keyed = [] {
    layouts::FileLayout layout = *layouts::FindFileLayout(3);
    layout.keys = kKeys;
    return layout;
  }();
  recordio::SetLayoutSource([](std::string_view code) -> const layouts::FileLayout* {
    if (code.substr(0, code.find(' ')) == "AUD") return &keyed;
    return layouts::FindFileLayout(code);
  });
}

}  // namespace brev::core::testkit
