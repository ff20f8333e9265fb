# Builds the page (when its packages are installed) and compresses it into a generated source of
# the executable. Sets OVELLE_EMBEDDED_PAGE_SOURCE.
#
# Which page is embedded:
#   OVELLE_PAGE_DIR set            that folder as it is (a page built elsewhere)
#   frontend/node_modules present  frontend/dist, rebuilt by `npm run build` when a page source changes
#   otherwise                      a built-in page that says the page was not built

set(OVELLE_PAGE_DIR "" CACHE PATH "Folder of an already built page to embed instead of building frontend/")
set(frontend_dir ${PROJECT_SOURCE_DIR}/frontend)
find_program(NPM_EXECUTABLE npm)

if(CMAKE_CROSSCOMPILING)
  # The tool runs during the build, so it is compiled for the building machine.
  set(OVELLE_HOST_CXX c++ CACHE STRING "Compiler for the tools that run during a cross build")
  set(embed_files_tool ${CMAKE_CURRENT_BINARY_DIR}/embed_files_host)
  add_custom_command(
    OUTPUT ${embed_files_tool}
    COMMAND ${OVELLE_HOST_CXX} -std=c++20 -O2 ${CMAKE_CURRENT_SOURCE_DIR}/tools/embed_files.cc -lz -o ${embed_files_tool}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/embed_files.cc
    COMMENT "Building embed_files for this machine"
    VERBATIM)
else()
  add_executable(embed_files ${CMAKE_CURRENT_SOURCE_DIR}/tools/embed_files.cc)
  target_link_libraries(embed_files PRIVATE ZLIB::ZLIB)
  set(embed_files_tool embed_files)
endif()

if(OVELLE_PAGE_DIR)
  set(page_dir ${OVELLE_PAGE_DIR})
  file(GLOB_RECURSE page_inputs CONFIGURE_DEPENDS ${page_dir}/*)
  message(STATUS "Embedding the page of ${page_dir}")
elseif(NPM_EXECUTABLE AND EXISTS ${frontend_dir}/node_modules)
  set(page_dir ${frontend_dir}/dist)
  file(GLOB_RECURSE frontend_sources CONFIGURE_DEPENDS ${frontend_dir}/src/* ${frontend_dir}/public/*)
  file(GLOB frontend_settings CONFIGURE_DEPENDS ${frontend_dir}/*.json ${frontend_dir}/*.ts ${frontend_dir}/*.js
       ${frontend_dir}/*.html)
  set(page_stamp ${CMAKE_CURRENT_BINARY_DIR}/page_built.stamp)
  add_custom_command(
    OUTPUT ${page_stamp}
    COMMAND ${NPM_EXECUTABLE} run build
    COMMAND ${CMAKE_COMMAND} -E touch ${page_stamp}
    WORKING_DIRECTORY ${frontend_dir}
    # node_modules/.package-lock.json changes whenever `npm ci` installs other packages.
    DEPENDS ${frontend_sources} ${frontend_settings} ${frontend_dir}/node_modules/.package-lock.json
    COMMENT "Building the page (npm run build)"
    VERBATIM)
  set(page_inputs ${page_stamp})
  message(STATUS "Embedding the page built from ${frontend_dir}")
else()
  set(page_dir ${CMAKE_CURRENT_SOURCE_DIR}/src/shell/page_not_built)
  file(GLOB_RECURSE page_inputs CONFIGURE_DEPENDS ${page_dir}/*)
  message(STATUS "frontend/node_modules is missing: embedding a page that says the page was not built "
                 "(run scripts/setup.sh)")
endif()

set(OVELLE_EMBEDDED_PAGE_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/embedded_page_files.cc)
add_custom_command(
  OUTPUT ${OVELLE_EMBEDDED_PAGE_SOURCE}
  COMMAND ${embed_files_tool} ${page_dir} ${OVELLE_EMBEDDED_PAGE_SOURCE}
  DEPENDS ${embed_files_tool} ${page_inputs}
  COMMENT "Embedding the page"
  VERBATIM)
