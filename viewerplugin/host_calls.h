// The host's function tables as the plug-in holds them, and typed calls by
// entry: Host<abi::pdmodel::PageCount>(PdModelTable(), document). An entry the
// host lacks answers 0 (or does nothing).
#pragma once

#include <type_traits>

#include "pdfviewer/plugin_abi.h"

namespace brev::fennick {

namespace abi = brev::pdfviewer::abi;

struct HostTables {
  const abi::HostTable* core = nullptr;
  const abi::HostTable* support = nullptr;
  const abi::HostTable* cos = nullptr;
  const abi::HostTable* pdmodel = nullptr;
  const abi::HostTable* acroview = nullptr;
  const abi::HostTable* win = nullptr;
};
HostTables& Tables();

template <typename E, typename... Args>
auto Host(const abi::HostTable* table, Args... args) {
  using Result = decltype(std::declval<typename E::Proc>()(args...));
  const typename E::Proc procedure = abi::Entry<E>(table);
  if constexpr (std::is_void_v<Result>) {
    if (procedure) procedure(args...);
  } else {
    return procedure ? procedure(args...) : Result{};
  }
}

template <typename E, typename... Args>
auto Core(Args... args) {
  return Host<E>(Tables().core, args...);
}
template <typename E, typename... Args>
auto PdModel(Args... args) {
  return Host<E>(Tables().pdmodel, args...);
}
template <typename E, typename... Args>
auto AcroView(Args... args) {
  return Host<E>(Tables().acroview, args...);
}

}  // namespace brev::fennick
