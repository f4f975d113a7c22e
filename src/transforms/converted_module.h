// What a conversion's steps found and did to a module: its layout, the
// orders it followed and the retuning walk's counts, for the reports and
// analyses that follow it.
#ifndef VANDREL_TRANSFORMS_CONVERTED_MODULE_H_
#define VANDREL_TRANSFORMS_CONVERTED_MODULE_H_

#include "module/module_layout.h"
#include "orders/conversion_orders.h"
#include "transforms/retune_periods.h"

namespace vandrel {

struct ConvertedModule {
  ModuleLayout layout;
  ConversionOrders orders;
  RetuneReport retune;  // all zero unless retuning ran
};

}  // namespace vandrel

#endif  // VANDREL_TRANSFORMS_CONVERTED_MODULE_H_
