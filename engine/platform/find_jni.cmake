# Finds the JDK's JNI headers and libjvm. FindJNI of CMake 3.25 does not know Debian's
# versioned JDK folder names (java-17-openjdk-amd64) when JAVA_HOME is unset and no
# default-java link exists, so fall back to the JDK that owns the javac on the PATH.
# A browser has no JVM (and the host's JDK is not for the web build).
if(EMSCRIPTEN)
  set(JNI_FOUND FALSE)
  return()
endif()
if(NOT JNI_FOUND)
  find_package(JNI QUIET COMPONENTS JVM)
endif()
if(NOT JNI_FOUND AND NOT DEFINED ENV{JAVA_HOME})
  find_program(UPDRAFT_JAVAC_ON_PATH javac)
  if(UPDRAFT_JAVAC_ON_PATH)
    file(REAL_PATH "${UPDRAFT_JAVAC_ON_PATH}" _updraft_javac)
    get_filename_component(_updraft_jdk "${_updraft_javac}" DIRECTORY)
    get_filename_component(_updraft_jdk "${_updraft_jdk}" DIRECTORY)
    set(ENV{JAVA_HOME} "${_updraft_jdk}")
    find_package(JNI QUIET COMPONENTS JVM)
  endif()
endif()
