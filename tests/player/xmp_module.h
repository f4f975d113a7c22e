// A module as the second player (libxmp) loads it, for the cross-checks.
#ifndef VANDREL_TESTS_PLAYER_XMP_MODULE_H_
#define VANDREL_TESTS_PLAYER_XMP_MODULE_H_

#include <xmp.h>

#include "module_builder.h"

namespace vandrel::testing {

// A module loaded by the player; loaded() is false when it refused it.
class XmpModule {
 public:
  explicit XmpModule(const tools::Bytes& bytes) : context_(xmp_create_context()) {
    loaded_ =
        xmp_load_module_from_memory(context_, bytes.data(), static_cast<long>(bytes.size())) == 0;
    if (loaded_) xmp_get_module_info(context_, &info_);
  }
  ~XmpModule() {
    if (loaded_) xmp_release_module(context_);
    xmp_free_context(context_);
  }
  XmpModule(const XmpModule&) = delete;
  XmpModule& operator=(const XmpModule&) = delete;

  bool loaded() const { return loaded_; }
  const xmp_module& module() const { return *info_.mod; }
  const xmp_event& event(int pattern, int row, int channel) const {
    const xmp_module& mod = module();
    return mod.xxt[mod.xxp[pattern]->index[channel]]->event[row];
  }

 private:
  xmp_context context_;
  bool loaded_ = false;
  xmp_module_info info_{};
};

}  // namespace vandrel::testing

#endif  // VANDREL_TESTS_PLAYER_XMP_MODULE_H_
