// The documents of the find tests' fixture indexes, numbered from 1.
#pragma once

#include <vector>

#include "engine/query/find/testing/fixture_index.h"

namespace brev::engine::testing {

inline std::vector<Fixture_Document> Sample_Documents() {
  return {
      {"C:\\DOCS\\CARS.TXT", "Cars", 0x2A210000,
       "The red car drove fast past the blue house.\n\nSummary of the trip: red car, long road."},
      {"C:\\DOCS\\FRUIT.TXT", "Fruit", 0x2A420000, "Red apples and green apples.\n\nA car full of apples."},
      {"C:\\ARCHIVE\\RUNNING.TXT", "Running", 0x2C210000,
       "Running runs runner ran.\n\nComputer computers computing compute.\n\nThe car is red."},
      {"C:\\ARCHIVE\\DATES.TXT", "Dates", 0x2E210000, "Meeting on 1995 and 19950 and 2001.\n\nUnlike dislike like."},
  };
}

// A second database to chain after the sample.
inline std::vector<Fixture_Document> Second_Documents() {
  return {
      {"D:\\MORE\\BIKES.TXT", "Bikes", 0x2A210000, "A red bike beside a car."},
      {"D:\\MORE\\BOATS.TXT", "Boats", 0x2A210000, "Blue boats and green boats."},
  };
}

}  // namespace brev::engine::testing
