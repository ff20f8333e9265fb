# The libraries of the Windows build, under the same target names as the Linux build's packages
# so that the rest of the build is the same for both. A library built for Linux cannot be
# linked into a Windows program: SQLite is compiled from its amalgamation, cpp-httplib is its
# single header (Debian's own header leaves the code in a Linux library), zlib comes from
# Debian's mingw-w64 package, and the header-only libraries are the host's own headers.

set(OVELLE_SQLITE_SOURCE_DIR "" CACHE PATH "Folder that holds sqlite3.c and sqlite3.h (scripts/windows.sh makes it)")
set(OVELLE_HTTPLIB_SOURCE_DIR "" CACHE PATH "Folder that holds the single-header httplib.h (scripts/windows.sh makes it)")
set(OVELLE_HOST_INCLUDE_DIR /usr/include CACHE PATH "Where the header-only libraries are installed")
set(OVELLE_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources, built for Windows here")

if(NOT EXISTS ${OVELLE_SQLITE_SOURCE_DIR}/sqlite3.c OR NOT EXISTS ${OVELLE_HTTPLIB_SOURCE_DIR}/httplib.h)
  message(FATAL_ERROR "OVELLE_SQLITE_SOURCE_DIR and OVELLE_HTTPLIB_SOURCE_DIR must name folders with sqlite3.c and "
                      "httplib.h (scripts/windows.sh makes them)")
endif()

# Only these headers of the host: its C library's headers must not reach the cross compiler.
set(host_headers ${CMAKE_BINARY_DIR}/host_headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(header nlohmann CLI xxhash.h)
  if(NOT EXISTS ${OVELLE_HOST_INCLUDE_DIR}/${header})
    message(FATAL_ERROR "${OVELLE_HOST_INCLUDE_DIR}/${header} is missing (scripts/windows.sh installs it)")
  endif()
  file(CREATE_LINK ${OVELLE_HOST_INCLUDE_DIR}/${header} ${host_headers}/${header} SYMBOLIC)
endforeach()

# Windows 10 and later: httplib needs at least Windows 8's socket calls. The POSIX names of the
# C library's thread-safe time calls (localtime_r) are mingw-w64's inline wrappers.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 _POSIX_THREAD_SAFE_FUNCTIONS=200112L)

add_library(ovelle_sqlite3 STATIC ${OVELLE_SQLITE_SOURCE_DIR}/sqlite3.c)
target_include_directories(ovelle_sqlite3 SYSTEM PUBLIC ${OVELLE_SQLITE_SOURCE_DIR})
target_compile_definitions(ovelle_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0)
target_compile_options(ovelle_sqlite3 PRIVATE -w -O2)  # -O3 takes minutes on this one file
add_library(PkgConfig::SQLITE3 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SQLITE3 INTERFACE ovelle_sqlite3)

add_library(ovelle_host_headers INTERFACE)
target_include_directories(ovelle_host_headers SYSTEM INTERFACE ${host_headers})

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_link_libraries(nlohmann_json::nlohmann_json INTERFACE ovelle_host_headers)

# XXH64 compiled into the unit that includes it: no library to link.
add_library(PkgConfig::XXHASH INTERFACE IMPORTED)
target_link_libraries(PkgConfig::XXHASH INTERFACE ovelle_host_headers)
target_compile_definitions(PkgConfig::XXHASH INTERFACE XXH_INLINE_ALL)

add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED)
target_include_directories(PkgConfig::HTTPLIB SYSTEM INTERFACE ${OVELLE_HTTPLIB_SOURCE_DIR})
target_link_libraries(PkgConfig::HTTPLIB INTERFACE ws2_32)

add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_link_libraries(CLI11::CLI11 INTERFACE ovelle_host_headers)

# The static zlib, not the import library of zlib1.dll.
find_library(ZLIB_LIBRARY NAMES libz.a REQUIRED)
find_package(ZLIB REQUIRED)

# GoogleTest built for Windows from Debian's sources.
if(EXISTS ${OVELLE_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${OVELLE_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
