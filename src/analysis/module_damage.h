// A module's damage found apart from the rest of its analysis: the health
// problems of the kinds that are damage to the file (is_damage), which its
// header's records and its cells' sample numbers show, for a conversion to
// tell which of them its output carries.
#ifndef VANDREL_ANALYSIS_MODULE_DAMAGE_H_
#define VANDREL_ANALYSIS_MODULE_DAMAGE_H_

#include <vector>

#include "analysis/module_health.h"
#include "module/module_image.h"
#include "module/module_layout.h"

namespace vandrel {

// REQUIRES: image_holds_grid(image, layout), the image held up to its grid
//           end
// The module's problems of the damage kinds, as analyse_module's health
// report lists them.
std::vector<HealthProblem> module_damage(const ModuleImage& image, const ModuleLayout& layout);

}  // namespace vandrel

#endif  // VANDREL_ANALYSIS_MODULE_DAMAGE_H_
