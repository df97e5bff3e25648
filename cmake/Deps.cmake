# Third-party libraries, all from Debian packages (see scripts/deps).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(OpenSSL REQUIRED)

# Bullet: Debian's CMake config file is broken, pkg-config is reliable.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

# Recast/Detour ship no CMake or pkg-config files.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd)
  find_library(${lib}_LIBRARY ${lib} REQUIRED)
  add_library(Recast::${lib} UNKNOWN IMPORTED)
  set_target_properties(Recast::${lib} PROPERTIES
    IMPORTED_LOCATION ${${lib}_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${RECAST_INCLUDE_DIR})
endforeach()

find_package(SDL2 REQUIRED CONFIG)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
# glTF 2.0 models: small, glTF only, reads .gltf and .glb, and is packaged by Debian.
find_package(TinyGLTF REQUIRED CONFIG)
find_path(STB_INCLUDE_DIR stb_truetype.h PATH_SUFFIXES stb REQUIRED)

if(GS_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(GS_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# The java interop over a real JVM. Debian's JDK has no default-java link unless default-jdk is
# installed, so FindJNI is pointed at the JDK that javac belongs to (the classes and the VM match).
if(GS_JNI)
  find_package(Java 17 REQUIRED COMPONENTS Development)
  if(NOT JAVA_HOME)
    file(REAL_PATH "${Java_JAVAC_EXECUTABLE}" _gs_javac)
    cmake_path(GET _gs_javac PARENT_PATH _gs_java_bin)
    cmake_path(GET _gs_java_bin PARENT_PATH JAVA_HOME)
  endif()
  find_package(JNI REQUIRED COMPONENTS JVM)
endif()
