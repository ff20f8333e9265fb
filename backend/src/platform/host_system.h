#pragma once

#include "core/system.h"

namespace ovelle {

/// The implementation for the system this program was built for.
System& host_system();

}  // namespace ovelle
