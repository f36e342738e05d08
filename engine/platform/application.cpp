/*
 * Supplies the out-of-line destructor and the default context format.
 */
#include "engine/platform/application.h"

namespace eng {

Application::~Application() = default;

ContextAttributes Application::contextAttributes() const { return {}; }

}  // namespace eng
