// The trash and delete of the machine the program runs on.
#pragma once

#include "core/base/entry_removal.h"

namespace ovelle {

/// The implementation for the system this program was built for.
EntryRemoval& host_removal();

}  // namespace ovelle
