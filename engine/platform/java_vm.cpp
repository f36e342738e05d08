#include "engine/platform/java_vm.h"

#include <atomic>

namespace eng {
namespace {
// JNI allows one VM per process: this is process state by nature, not a design choice.
std::atomic<JavaVM*> g_vm{nullptr};
}  // namespace

void setJavaVM(JavaVM* vm) { g_vm.store(vm); }
JavaVM* javaVM() { return g_vm.load(); }

}  // namespace eng
