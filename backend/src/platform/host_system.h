// The System of the machine the program runs on.
#pragma once

#include "core/base/system.h"

namespace ovelle {

/// The implementation for the system this program was built for.
System& host_system();

}  // namespace ovelle
