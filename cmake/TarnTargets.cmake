# Helpers shared by every folder's CMakeLists.txt.

function(tarn_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
  if(TARN_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# tarn_link_pkg(target PUBLIC|PRIVATE pkg...)
# Links pkg-config modules, each found once for the whole build.
function(tarn_link_pkg target scope)
  foreach(pkg IN LISTS ARGN)
    string(MAKE_C_IDENTIFIER "${pkg}" pkgvar)
    if(NOT TARGET PkgConfig::${pkgvar})
      pkg_check_modules(${pkgvar} REQUIRED IMPORTED_TARGET GLOBAL ${pkg})
    endif()
    target_link_libraries(${target} ${scope} PkgConfig::${pkgvar})
  endforeach()
endfunction()

# tarn_library(name SOURCES ... [DEPS ...] [PRIVATE_DEPS ...] [PKG ...] [PRIVATE_PKG ...])
# One static library. DEPS and PKG (pkg-config modules) are what its headers include, so its users
# see them too; PRIVATE_DEPS and PRIVATE_PKG are what only its sources include.
function(tarn_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS;PKG;PRIVATE_PKG" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  tarn_warnings(${name})
  tarn_link_pkg(${name} PUBLIC ${ARG_PKG})
  tarn_link_pkg(${name} PRIVATE ${ARG_PRIVATE_PKG})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# tarn_header_library(name [DEPS ...])
# A library of headers only: users get the include path and DEPS.
function(tarn_header_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# tarn_test(name SOURCES ... [DEPS ...])
# One GoogleTest binary, its cases registered with CTest by discovery.
function(tarn_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  tarn_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TARN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TARN_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)
endfunction()
