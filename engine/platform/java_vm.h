// The process's Java VM, for code that reaches Java through JNI. The library's JNI_OnLoad
// stores it with setJavaVM(); JniJavaBridge reads it with javaVM(). Only built with a JDK
// (UPDRAFT_HAVE_JNI). Thread-safe.
#pragma once

#include <jni.h>

namespace eng {

void setJavaVM(JavaVM* vm);
// The stored VM, or null before setJavaVM.
JavaVM* javaVM();

}  // namespace eng
