# The test libraries of a cross build, made for the target: GoogleTest
# compiled from Debian's sources (the installed one is the build machine's;
# it names its targets GTest::gtest and GTest::gtest_main as the installed one does),
# and the JSON parser, whose headers serve every target, seen through a
# folder of its own so that the build machine's /usr/include, with its C
# library, never enters the target's include path.
set(VANDREL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${VANDREL_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

find_path(VANDREL_JSON_HEADERS nlohmann/json.hpp NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(json_folder ${PROJECT_BINARY_DIR}/json_headers)
file(MAKE_DIRECTORY ${json_folder})
file(CREATE_LINK ${VANDREL_JSON_HEADERS}/nlohmann ${json_folder}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${json_folder})
