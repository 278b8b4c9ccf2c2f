// The attachment and version windows' tests: the whole search program on
// the sample with its component store in reach (version_store_fixture.h),
// the windows sharing the program's version control.
#pragma once

#include "app_fixture.h"
#include "attachments/version_control.h"
#include "version_store_fixture.h"

namespace brev::attachments::testing {

class VersionWindowsFixture : public VersionStoreFixtureOn<app::testing::AppFixture> {
 protected:
  VersionWindowsFixture() : VersionStoreFixtureOn(&ProgramVersionControl()) {}
};

}  // namespace brev::attachments::testing
