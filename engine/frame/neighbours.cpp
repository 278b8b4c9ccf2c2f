#include "engine/frame/neighbours.h"

namespace brev::engine {

NeighbourServices& Neighbours() {
  static NeighbourServices services;
  return services;
}

}  // namespace brev::engine
